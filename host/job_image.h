// An image file a job script places on its pages. Reading the script
// checks that the file decodes and keeps only its name; the pixels are
// decoded while a page that draws the image plays and let go after it
// (`JobPageImages`), as a spooler plays a job page by page: what a job
// holds does not grow with its pages.
//
// Threads: one job plays on one thread; a page's images are held by one
// `JobPageImages` at a time.
#pragma once

#include "host/image_file.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

struct JobPage;

class JobImage {
public:
    /// The image of the file at `path` when it decodes; else null and the
    /// reason in `error`.
    static std::shared_ptr<const JobImage> open(const std::filesystem::path& path, std::string& error);

    /// The pixels while a page that draws the image holds them; else null.
    const HostImage* pixels() const { return fPixels.get(); }

    explicit JobImage(std::filesystem::path path) : fPath(std::move(path)) {}
    ~JobImage();
    JobImage(const JobImage&) = delete;
    JobImage& operator=(const JobImage&) = delete;

private:
    friend class JobPageImages;
    /// Decodes the file unless its pixels are held; the reason when it no
    /// longer decodes.
    std::string hold() const;
    void release() const;

    std::filesystem::path fPath;
    // Held for one page at a time, by the page that plays.
    mutable std::unique_ptr<const HostImage> fPixels;
};

/// The pixels of every image a page draws, decoded for as long as it lives.
class JobPageImages {
public:
    explicit JobPageImages(const JobPage& page);
    ~JobPageImages();
    JobPageImages(const JobPageImages&) = delete;
    JobPageImages& operator=(const JobPageImages&) = delete;

    /// Empty when every image decoded; else "FILE: reason" of the first
    /// that did not (it then draws nothing).
    const std::string& fault() const { return fFault; }

private:
    const JobPage& fPage;  // borrowed: the script outlives the page's play
    std::string fFault;
};

/// How many images the process holds decoded now.
size_t heldJobImages();
