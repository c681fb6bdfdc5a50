/*
 * Passes bytes to a download table by way of a file on disk.
 */
#include "tests/fonts/spool_file_exercise.h"

#include "fonts/download_table.h"

#include <cstdio>
#include <fstream>

void exerciseSpoolFile(GDownloadTable& table, const std::string& path, std::span<const BYTE> bytes) {
    {
        // The inner scope closes the stream, so the bytes are flushed before the load reads the
        // path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    table.loadFromFile(path);
    table.dropUnshared();
    std::remove(path.c_str());
}
