#include "host/job_image.h"

#include "host/job_script.h"

#include <atomic>

namespace {

std::atomic<size_t> gHeld{0};

}  // namespace

std::shared_ptr<const JobImage> JobImage::open(const std::filesystem::path& path, std::string& error) {
    // Decoded whole once, so that a damaged file is a fault of the script's
    // line rather than of a page half printed; the pixels are not kept.
    const HostImageReading reading = readImageFile(path.string());
    if (!reading.image) {
        error = reading.error;
        return nullptr;
    }
    return std::make_shared<const JobImage>(path);
}

JobImage::~JobImage() {
    release();
}

std::string JobImage::hold() const {
    if (fPixels)
        return {};
    HostImageReading reading = readImageFile(fPath.string());
    if (!reading.image)
        return fPath.filename().string() + ": " + reading.error;
    fPixels = std::make_unique<const HostImage>(std::move(*reading.image));
    ++gHeld;
    return {};
}

void JobImage::release() const {
    if (!fPixels)
        return;
    fPixels.reset();
    --gHeld;
}

JobPageImages::JobPageImages(const JobPage& page) : fPage(page) {
    for (const JobDrawing& drawing : page.drawings) {
        if (!drawing.image)
            continue;
        if (std::string fault = drawing.image->hold(); !fault.empty() && fFault.empty())
            fFault = std::move(fault);
    }
}

JobPageImages::~JobPageImages() {
    for (const JobDrawing& drawing : fPage.drawings)
        if (drawing.image)
            drawing.image->release();
}

size_t heldJobImages() {
    return gHeld;
}
