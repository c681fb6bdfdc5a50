// Stores an object and restores it again through each kind of stream the kit
// has and through a file, checking on the way that the reader consumes
// exactly what the writer wrote. The media table lets a parameterized test
// run once per kind.
#pragma once

#include "framework/core/persistent.h"
#include "platform/toolsh/block_ostream.h"
#include "platform/toolsh/byte_buffers.h"
#include "platform/toolsh/file.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/vstream.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

/// Reads back one object from `bytes`, which it must take to their end.
template <class Reader>
std::unique_ptr<MPersistent> readWhole(std::span<const std::uint8_t> bytes) {
    RWMemoryReader source(bytes);
    Reader in(source);
    std::unique_ptr<MPersistent> restored(rwReadObjectAs<MPersistent>(in));
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.bytesLeft(), 0u);
    return restored;
}

template <class Writer, class Reader>
std::unique_ptr<MPersistent> throughMemory(const MPersistent* object) {
    RWMemoryBuffer buffer;
    {
        Writer out(buffer);
        rwWriteObject(out, object);
        EXPECT_TRUE(out.good());
    }
    return readWhole<Reader>(buffer.bytes());
}

// The page files' writer: raw bytes stored in place in a room it grows.
inline std::unique_ptr<MPersistent> throughBlock(const MPersistent* object) {
    std::vector<std::uint8_t> room;
    RWBlockOStream out(room);
    rwWriteObject(out, object);
    EXPECT_TRUE(out.good());
    return readWhole<RWbistream>(out.bytes());
}

inline std::unique_ptr<MPersistent> throughFile(const MPersistent* object) {
    // Named after the process, so that test programs of two build trees run
    // side by side do not share the file.
    const auto path =
        std::filesystem::path(::testing::TempDir()) / ("round_trip_" + std::to_string(::getpid()) + ".bin");
    std::filesystem::remove(path);
    {
        RWFile file(path.c_str());
        rwWriteObject(file, object);
    }
    RWFile file(path.c_str());
    std::unique_ptr<MPersistent> restored(dynamic_cast<MPersistent*>(rwReadObject(file)));
    EXPECT_EQ(file.bytesLeft(), 0u);
    std::filesystem::remove(path);
    return restored;
}

struct Medium {
    const char* name;
    std::unique_ptr<MPersistent> (*roundTrip)(const MPersistent*);
};

inline const Medium kMedia[] = {
    {"portable", throughMemory<RWpostream, RWpistream>},
    {"binary", throughMemory<RWbostream, RWbistream>},
    {"endian", throughMemory<RWeostream, RWeistream>},
    {"block", throughBlock},
    {"file", throughFile},
};
