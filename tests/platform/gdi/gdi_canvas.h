// A memory DC with a white colour bitmap selected, for the gdi32 tests:
// what is drawn is read back from the bitmap's surface.
#pragma once

#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_objects.h"

#include <gtest/gtest.h>

class GdiCanvas {
public:
    GdiCanvas(int width, int height, UINT bitsPerPixel = 32)
        : fDc(CreateCompatibleDC(nullptr)), fBitmap(CreateBitmap(width, height, 1, bitsPerPixel, nullptr)) {
        fOld = SelectObject(fDc, fBitmap);
        EXPECT_NE(fOld, nullptr);
    }
    ~GdiCanvas() {
        SelectObject(fDc, fOld);
        DeleteObject(fBitmap);
        DeleteDC(fDc);
    }
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    HDC dc() const { return fDc; }
    RgbSurface& surface() const { return *dcSurface(fDc); }
    DWORD at(LONG x, LONG y) const { return surface().at(x, y); }
    /// The pixels as rows of '#' (not white) and '.' (white).
    std::vector<std::string> picture() const {
        std::vector<std::string> rows;
        const RgbSurface& s = surface();
        for (LONG y = 0; y < s.height; ++y) {
            std::string row;
            for (LONG x = 0; x < s.width; ++x)
                row += s.at(x, y) == 0xFFFFFF ? '.' : '#';
            rows.push_back(row);
        }
        return rows;
    }

private:
    HDC fDc;
    HBITMAP fBitmap;
    HGDIOBJ fOld = nullptr;
};
