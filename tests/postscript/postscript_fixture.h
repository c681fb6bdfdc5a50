#pragma once

// A PostScript writer in a printer stage, printing into a memory channel,
// with helpers to build its settings and configuration.

#include "framework/device/media.h"
#include "framework/settings/association.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"
#include "framework/settings/value_attribute.h"
#include "graphics/state.h"
#include "pipeline/document_commands.h"
#include "pipeline/job_commands.h"
#include "pipeline/printer.h"
#include "pipeline/state_commands.h"
#include "postscript/postscript.h"
#include "postscript/ps_emitter.h"
#include "tests/support/association_map.h"
#include "tests/support/writer_printer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

/// Settings of one composite (the document's 246, a page's 256).
inline GState* settingsOf(DWORD id, std::initializer_list<std::pair<DWORD, SHORT>> values) {
    auto* state = new GState(id);
    for (auto [setting, value] : values)
        state->add(new GValueAttribute(value, setting));
    return state;
}

/// Letter at 600 dpi, named as the printer's media.
inline GMedia* letterMedia(const char* mediaType = "") {
    return new GMedia("Letter", {5100, 6600}, {4800, 6360}, {150, 120}, 0, 1, 600, 600, 259, 0, "", mediaType);
}

/// One writer in one printer stage over one channel.
class PostScriptRig : public WriterPrinter {
public:
    void startJob(GConfiguration* configuration = nullptr, GState* document = nullptr,
                  std::u16string name = u"job") {
        fWriter = new GPostScript("POSTSCRIPT", nullptr,
                                  configuration ? configuration : new GConfiguration(setting::stageConfiguration),
                                  setting::writerStage, 0, 6, 2);
        addStages(fWriter);
        auto* start = new GDocumentStart(std::move(name), u"LPT1:", nullptr, document, 0);
        start->setOutputChannel(&fChannel);
        ASSERT_EQ(send(start), 0);
    }

    WORD startPage(GState* page = nullptr) { return send(new GPageStart(page, 0)); }
    WORD endPage() { return send(new GPageEnd(0)); }
    WORD endDocument() { return send(new GDocumentEnd(u"job", u"LPT1:", 0)); }
    WORD passThrough(const std::string& bytes, RWClassID target = GPostScript::kClassNumber) {
        return send(new GPassThroughCommand(reinterpret_cast<const BYTE*>(bytes.data()),
                                            static_cast<WORD>(bytes.size()), target, 0));
    }
    /// `pages` pages (each with `page` settings when given) and the end.
    void printPages(int pages, const std::function<GState*()>& page = nullptr) {
        for (int i = 0; i < pages; ++i) {
            ASSERT_EQ(startPage(page ? page() : nullptr), 0);
            ASSERT_EQ(endPage(), 0);
        }
        ASSERT_EQ(endDocument(), 0);
    }
    const std::string& bytes() const { return fChannel.fBytes; }

    GPostScript* fWriter = nullptr;
};
