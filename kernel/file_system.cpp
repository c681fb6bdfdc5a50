#include "kernel/file_system.h"

#include "kernel/exit_list.h"
#include "kernel/map_file_stream.h"
#include "kernel/native_file.h"
#include "platform/toolsh/file_system.h"

#include <cstdio>
#include <limits>
#include <new>

namespace {

class KernelFile final : public RWFileHandle {
public:
    explicit KernelFile(KMStream* stream) : fStream(stream) {}
    ~KernelFile() override { KMMapFileClose(fStream); }

    std::size_t read(void* bytes, std::size_t count) override { return KMMapFileRead(bytes, 1, count, fStream); }
    std::size_t write(const void* bytes, std::size_t count) override {
        return KMMapFileWrite(bytes, 1, count, fStream);
    }
    bool seek(std::int64_t offset, int origin) override {
        if (offset < std::numeric_limits<LONG>::min() || offset > std::numeric_limits<LONG>::max())
            return false;
        // A failed seek must not stop the file for good.
        KMMapFileClearErr(fStream);
        return KMMapFileSeek(fStream, static_cast<LONG>(offset), origin) == 0;
    }
    std::int64_t tell() override { return KMMapFileTell(fStream); }
    bool flush() override { return KMMapFileFlush(fStream) == 0; }

private:
    KMStream* fStream;
};

class KernelFileSystem final : public RWFileSystem {
public:
    std::unique_ptr<RWFileHandle> open(const char* path, const char* mode) override {
        KMStream* stream = KMMapFileOpen(path, mode);
        if (!stream)
            return nullptr;
        std::unique_ptr<RWFileHandle> file(new (std::nothrow) KernelFile(stream));
        if (!file)
            KMMapFileClose(stream);
        return file;
    }

    // The engine's modules have no links to follow; a missing file is
    // created exclusively.
    std::unique_ptr<RWFileHandle> openOwn(const char* path, RWOwnOpen how) override {
        std::unique_ptr<RWFileHandle> file = open(path, "rb+");
        if (!file)
            return how == RWOwnOpen::kExisting ? nullptr : open(path, "wb+x");
        if (how != RWOwnOpen::kAfresh)
            return file;
        file.reset();
        return open(path, "wb+");
    }

    // A file exists when it opens for update.
    bool exists(const char* path) override {
        KMStream* stream = KMMapFileOpen(path, "rb+");
        if (!stream)
            return false;
        KMMapFileClose(stream);
        return true;
    }

    bool remove(const char* path) override { return KMFileDelete(path) == 0; }

    // The native calls bound here rename nothing: the bytes are copied to
    // the new name and the old file deleted, and a failed copy deletes the
    // half-written new file instead.
    bool rename(const char* from, const char* to) override {
        if (!copy(from, to)) {
            KMFileDelete(to);
            return false;
        }
        return KMFileDelete(from) == 0;
    }

private:
    static bool copy(const char* from, const char* to) {
        KMStream* source = KMMapFileOpen(from, "rb");
        if (!source)
            return false;
        KMStream* target = KMMapFileOpen(to, "wb");
        bool copied = target != nullptr;
        char buffer[4096];
        while (copied) {
            const std::size_t got = KMMapFileRead(buffer, 1, sizeof buffer, source);
            if (got == 0)
                break;
            copied = KMMapFileWrite(buffer, 1, got, target) == got;
        }
        if (target)
            copied = KMMapFileClose(target) == 0 && copied;
        KMMapFileClose(source);
        return copied;
    }
};

KernelFileSystem gKernelFiles;

void uninstall() {
    RWInstallFileSystem(nullptr);
}

}  // namespace

void KMFileSystemStart() {
    RWInstallFileSystem(&gKernelFiles);
    if (KMAtExit(uninstall) != 0)
        uninstall();
}
