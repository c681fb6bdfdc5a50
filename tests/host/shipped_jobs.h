// The job files shipped with the host, read as a user's job would be.
#pragma once

#include "tests/support/build_paths.h"

#include <fstream>
#include <sstream>
#include <string>

/// The bytes of the shipped job `name` (host/jobs), empty if it is missing.
inline std::string shippedJob(const std::string& name) {
    std::ifstream file(std::string(kSourceDir) + "/host/jobs/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
