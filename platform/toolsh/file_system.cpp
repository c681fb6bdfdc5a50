#include "platform/toolsh/file_system.h"

#include <atomic>

#ifdef PD_KERNEL

namespace {

// Until the kernel layer installs its files, there are none.
class NoFileSystem final : public RWFileSystem {
public:
    std::unique_ptr<RWFileHandle> open(const char*, const char*) override { return nullptr; }
    bool exists(const char*) override { return false; }
    bool remove(const char*) override { return false; }
    bool rename(const char*, const char*) override { return false; }
};

NoFileSystem gDefault;

}  // namespace

#else

#include <cstdio>
#include <sys/stat.h>

namespace {

class StdioFile final : public RWFileHandle {
public:
    explicit StdioFile(std::FILE* file) : fFile(file) {}
    ~StdioFile() override { std::fclose(fFile); }

    std::size_t read(void* bytes, std::size_t count) override { return std::fread(bytes, 1, count, fFile); }
    std::size_t write(const void* bytes, std::size_t count) override { return std::fwrite(bytes, 1, count, fFile); }
    bool seek(std::int64_t offset, int origin) override {
        return std::fseek(fFile, static_cast<long>(offset), origin) == 0;
    }
    std::int64_t tell() override { return std::ftell(fFile); }
    bool flush() override { return std::fflush(fFile) == 0; }

private:
    std::FILE* fFile;
};

class StdioFileSystem final : public RWFileSystem {
public:
    std::unique_ptr<RWFileHandle> open(const char* path, const char* mode) override {
        std::FILE* file = std::fopen(path, mode);
        return file ? std::make_unique<StdioFile>(file) : nullptr;
    }

    bool exists(const char* path) override {
        struct stat info {};
        return ::stat(path, &info) == 0;
    }

    bool remove(const char* path) override { return std::remove(path) == 0; }
    bool rename(const char* from, const char* to) override { return std::rename(from, to) == 0; }
};

StdioFileSystem gDefault;

}  // namespace

#endif

namespace {

std::atomic<RWFileSystem*> gInstalled{nullptr};

}  // namespace

RWFileSystem& RWCurrentFileSystem() {
    RWFileSystem* installed = gInstalled.load();
    return installed ? *installed : gDefault;
}

void RWInstallFileSystem(RWFileSystem* system) {
    gInstalled = system;
}
