#pragma once

// The part of a printer's job file that one printer language reads: what
// follows the job language's switch to it, up to the universal exit.

#include <cstdint>
#include <string>
#include <vector>

/// The part of a job file between the language switch `enter` and the job
/// language's next universal exit.
inline std::string languagePart(const std::string& bytes, const std::string& enter) {
    const size_t start = bytes.find(enter);
    if (start == std::string::npos)
        return {};
    const size_t end = bytes.find("\x1B%-12345X", start);
    return bytes.substr(start + enter.size(), end == std::string::npos ? std::string::npos
                                                                       : end - start - enter.size());
}

/// The PCL XL part of a job file.
inline std::vector<uint8_t> xlPart(const std::string& bytes) {
    const std::string part = languagePart(bytes, "@PJL ENTER LANGUAGE=PCLXL\r\n");
    return {part.begin(), part.end()};
}
