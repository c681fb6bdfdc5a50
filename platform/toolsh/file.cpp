#include "platform/toolsh/file.h"

#include <sys/stat.h>

RWFile::RWFile(const char* path, const char* mode) {
    if (mode) {
        fFile.reset(std::fopen(path, mode));
        return;
    }
    fFile.reset(std::fopen(path, "rb+"));
    if (!fFile)
        fFile.reset(std::fopen(path, "wb+"));
}

bool RWFile::Exists(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0;
}

bool RWFile::write(const std::uint8_t* bytes, std::size_t count) {
    if (!fFile)
        return false;
    if (fLastOp == LastOp::Read)
        std::fseek(fFile.get(), 0, SEEK_CUR);
    fLastOp = LastOp::Write;
    return std::fwrite(bytes, 1, count, fFile.get()) == count;
}

bool RWFile::read(std::uint8_t* bytes, std::size_t count) {
    if (!fFile)
        return false;
    if (fLastOp == LastOp::Write)
        std::fseek(fFile.get(), 0, SEEK_CUR);
    fLastOp = LastOp::Read;
    return std::fread(bytes, 1, count, fFile.get()) == count;
}

std::uint64_t RWFile::bytesLeft() const {
    const std::uint64_t end = size();
    const std::uint64_t here = CurOffset();
    return here < end ? end - here : 0;
}

bool RWFile::Flush() {
    return fFile && std::fflush(fFile.get()) == 0;
}

bool RWFile::SeekTo(std::uint64_t offset) {
    fLastOp = LastOp::None;
    return fFile && std::fseek(fFile.get(), static_cast<long>(offset), SEEK_SET) == 0;
}

bool RWFile::SeekToEnd() {
    fLastOp = LastOp::None;
    return fFile && std::fseek(fFile.get(), 0, SEEK_END) == 0;
}

std::uint64_t RWFile::CurOffset() const {
    if (!fFile)
        return 0;
    const long here = std::ftell(fFile.get());
    return here < 0 ? 0 : static_cast<std::uint64_t>(here);
}

std::uint64_t RWFile::size() const {
    if (!fFile)
        return 0;
    // Buffered writes count towards the size.
    if (fLastOp == LastOp::Write)
        std::fflush(fFile.get());
    struct stat info {};
    if (::fstat(fileno(fFile.get()), &info) != 0)
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}
