#pragma once

// A job script played by the host on a named printer in this process, and
// the file the job printed to, read back whole.

#include "host/play.h"
#include "tests/support/build_paths.h"
#include "tests/support/language_part.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

struct PlayedJob {
    int exitCode = -1;
    std::string errors;
    std::string bytes;
};

/// A file's bytes; empty when it does not read.
inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// The sample job the host ships.
inline std::string sampleScript() {
    return fileText(std::string(kSourceDir) + "/host/jobs/sample.job");
}

/// Plays `script` on `printer` from a job file in `directory`, where the
/// sample job's images are found beside it, with the DEVMODE of `devmode`.
/// The host's messages go to `errors` as the job plays, where a test may
/// watch its progress ("page 2 of 5 sent").
inline PlayedJob playOnPrinter(const std::filesystem::path& directory, const std::string& script,
                               const std::string& printer, std::ostringstream& errors,
                               const JobDevmodeSource& devmode = {}) {
    const std::filesystem::path file = directory / "job.job";
    std::ofstream(file, std::ios::binary) << script;
    for (const char* image : {"photo.png", "logo.pbm"})
        std::filesystem::copy_file(std::string(kSourceDir) + "/host/jobs/" + image, directory / image,
                                   std::filesystem::copy_options::overwrite_existing);
    std::ostringstream out;
    PlayedJob played;
    played.exitCode = playJob(printer, file.string(), std::nullopt, devmode, out, errors);
    played.errors = errors.str();
    std::string path = out.str();
    if (!path.empty() && path.back() == '\n')
        path.pop_back();
    std::ifstream job(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << job.rdbuf();
    played.bytes = bytes.str();
    return played;
}

inline PlayedJob playOnPrinter(const std::filesystem::path& directory, const std::string& script,
                               const std::string& printer, const JobDevmodeSource& devmode = {}) {
    std::ostringstream errors;
    return playOnPrinter(directory, script, printer, errors, devmode);
}

/// Plays `script` as a user does, with the host program `host` (`host play`)
/// in a process of its own, from a job file in `directory` with the sample
/// job's images beside it: the user-interface library learns the program's
/// rendering (a script's `render`) when it loads, once a process. A DEVMODE
/// file in `devmode` takes the place of the script's settings (`--devmode`).
inline PlayedJob playInHostProcess(const std::string& host, const std::filesystem::path& directory,
                                   const std::string& script, const std::string& printer,
                                   const std::string& devmode = {}) {
    const std::filesystem::path file = directory / "job.job";
    std::ofstream(file, std::ios::binary) << script;
    for (const char* image : {"photo.png", "logo.pbm"})
        std::filesystem::copy_file(std::string(kSourceDir) + "/host/jobs/" + image, directory / image,
                                   std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path errorsFile = directory / "errors.txt";
    const std::string command = "'" + host + "' play '" + file.string() + "' --printer '" + printer + "'" +
                                (devmode.empty() ? "" : " --devmode '" + devmode + "'") + " 2>'" +
                                errorsFile.string() + "'";
    PlayedJob played;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return played;
    std::string path;
    char chunk[256];
    while (const size_t count = std::fread(chunk, 1, sizeof chunk, pipe))
        path.append(chunk, count);
    const int status = ::pclose(pipe);
    played.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ostringstream errors, bytes;
    errors << std::ifstream(errorsFile).rdbuf();
    played.errors = errors.str();
    if (!path.empty() && path.back() == '\n')
        path.pop_back();
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    played.bytes = bytes.str();
    return played;
}

/// Whether the host's messages say the job's last page was sent: the
/// document's end (and the replay of spooled pages) comes next.
inline bool lastPageSent(const std::string& messages) {
    const size_t line = messages.rfind("host play: page ");
    if (line == std::string::npos)
        return false;
    unsigned sent = 0, total = 0;
    return std::sscanf(messages.c_str() + line, "host play: page %u of %u sent", &sent, &total) == 2 &&
           sent == total;
}

/// How often `part` stands in `text`, the occurrences apart.
inline size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
