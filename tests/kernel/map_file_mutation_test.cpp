// Seeded random mode strings and operation sequences, played on a stream of
// this layer and on a C library stream over twin files: every answer, every
// position and the files left behind must agree.
//
// Where the two are meant to differ the sequences stay clear of it: a read
// after a write (or the reverse) goes through a seek, as the C library
// requires; seeks stay within the file, since this layer grows a written
// file at a seek past its end; an append stream seeks first, since the C
// library starts reading an "a+" stream at 0 and this layer at the end; a
// byte is put back only right after it was read; the error flags are
// compared after operations that succeed, then cleared on both sides.
#include "kernel/map_file_stream.h"

#include "tests/kernel/file_fixture.h"

#include <cstdio>
#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Twin {
    KMStream* km;
    std::FILE* c;
};

class KernelStreamAgainstStdio : public KernelFileTest {};

std::string randomMode(std::mt19937& random) {
    static const std::string kFirst = "rwa";
    static const std::string kRest = "+btDRSTcnzq";
    std::string mode;
    // Now and then a first character that opens nothing.
    mode += random() % 16 == 0 ? 'k' : kFirst[random() % kFirst.size()];
    const int extra = static_cast<int>(random() % 5);
    for (int i = 0; i < extra; ++i)
        mode += kRest[random() % kRest.size()];
    return mode;
}

TEST_F(KernelStreamAgainstStdio, ModeStringsAndOperationSequencesAgree) {
    std::mt19937 random(48);
    const std::string kmPath = path("km.bin");
    const std::string cPath = path("c.bin");
    for (int round = 0; round < 1000; ++round) {
        const std::string mode = randomMode(random);
        const bool exists = random() % 4 != 0;
        Bytes initial(random() % 3000);
        for (auto& byte : initial)
            byte = static_cast<std::uint8_t>(random());
        std::filesystem::remove(kmPath);
        std::filesystem::remove(cPath);
        if (exists) {
            writeFile(kmPath, initial);
            writeFile(cPath, initial);
        }
        SCOPED_TRACE("round " + std::to_string(round) + " mode \"" + mode + "\" " +
                     (exists ? std::to_string(initial.size()) + " bytes" : "no file"));
        Twin twin{KMMapFileOpen(kmPath.c_str(), mode.c_str()), std::fopen(cPath.c_str(), mode.c_str())};
        ASSERT_EQ(twin.km != nullptr, twin.c != nullptr);
        if (!twin.km)
            continue;

        std::int64_t length = mode[0] == 'w' || !exists ? 0 : static_cast<std::int64_t>(initial.size());
        enum class Last { None, Read, Write } last = Last::None;
        bool justRead = false;
        const auto seekTo = [&](std::int64_t target, int origin) {
            const std::int64_t here = std::ftell(twin.c);
            const long offset = static_cast<long>(origin == 0 ? target : origin == 1 ? target - here : target - length);
            const int c = std::fseek(twin.c, offset, origin);
            ASSERT_EQ(KMMapFileSeek(twin.km, static_cast<LONG>(offset), origin), c);
            last = Last::None;
        };
        if (mode[0] == 'a')
            seekTo(random() % 2 ? length : 0, 0);

        const int operations = static_cast<int>(random() % 24);
        for (int step = 0; step < operations; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const int kind = static_cast<int>(random() % 6);
            const bool reading = kind == 1 || kind == 2;
            const bool writing = kind == 0;
            if ((reading && last == Last::Write) || (writing && last == Last::Read))
                seekTo(std::ftell(twin.c), 1);
            bool succeeded = true;
            const bool wasJustRead = justRead;
            justRead = false;
            switch (kind) {
                case 0: {   // write items
                    const std::size_t size = 1 + random() % 3;
                    const std::size_t count = random() % 40;
                    // One byte more, so an empty request still passes a buffer.
                    Bytes data(size * count + 1);
                    for (auto& byte : data)
                        byte = static_cast<std::uint8_t>(random());
                    const std::size_t c = std::fwrite(data.data(), size, count, twin.c);
                    ASSERT_EQ(KMMapFileWrite(data.data(), size, count, twin.km), c);
                    succeeded = c == count;
                    last = Last::Write;
                    length = std::max<std::int64_t>(length, std::ftell(twin.c));
                    break;
                }
                case 1: {   // read items
                    const std::size_t size = 1 + random() % 3;
                    const std::size_t count = random() % 60;
                    Bytes fromC(size * count + 1), fromKm(size * count + 1);
                    const std::size_t c = std::fread(fromC.data(), size, count, twin.c);
                    ASSERT_EQ(KMMapFileRead(fromKm.data(), size, count, twin.km), c);
                    ASSERT_EQ(Bytes(fromKm.begin(), fromKm.begin() + static_cast<std::ptrdiff_t>(c * size)),
                              Bytes(fromC.begin(), fromC.begin() + static_cast<std::ptrdiff_t>(c * size)));
                    succeeded = !std::ferror(twin.c);
                    if (succeeded) {
                        ASSERT_EQ(KMMapFileEof(twin.km), std::feof(twin.c) != 0);
                    }
                    last = Last::Read;
                    break;
                }
                case 2: {   // a character, sometimes put back
                    const int c = std::fgetc(twin.c);
                    ASSERT_EQ(KMMapFileGetc(twin.km), c);
                    last = Last::Read;
                    justRead = c != EOF;
                    succeeded = !std::ferror(twin.c);
                    if (justRead && random() % 2) {
                        ASSERT_EQ(KMMapFileUngetc(c, twin.km), std::ungetc(c, twin.c));
                        justRead = false;
                    }
                    break;
                }
                case 3:   // seek within the file
                    seekTo(static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(length + 1)),
                           static_cast<int>(random() % 3));
                    break;
                case 4:   // tell
                    break;
                default:   // put back what was just read, if anything
                    if (wasJustRead) {
                        const int c = std::fgetc(twin.c);
                        ASSERT_EQ(KMMapFileGetc(twin.km), c);
                        if (c != EOF) {
                            ASSERT_EQ(KMMapFileUngetc(c, twin.km), std::ungetc(c, twin.c));
                        }
                        last = Last::Read;
                    }
                    break;
            }
            ASSERT_EQ(KMMapFileTell(twin.km), std::ftell(twin.c));
            if (succeeded) {
                ASSERT_EQ(KMMapFileError(twin.km), std::ferror(twin.c) != 0);
            } else {
                KMMapFileClearErr(twin.km);
                std::clearerr(twin.c);
            }
        }
        ASSERT_EQ(KMMapFileClose(twin.km), std::fclose(twin.c));
        ASSERT_EQ(contents(kmPath), contents(cPath));
    }
}

}  // namespace
