#include "tests/support/ghostscript_runner.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

constexpr std::string_view kUniversalExit = "\x1B%-12345X";

std::string unquoted(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x01' && i + 1 < text.size())
            plain += static_cast<char>(text[++i] ^ 0x40);
        else if (text[i] != '\x04')
            plain += text[i];
    }
    return plain;
}

std::string quotedArgument(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace

std::string GhostscriptRun::fault() const {
    if (exitCode != 0)
        return "Ghostscript exited with " + std::to_string(exitCode) + ":\n" + output;
    for (const std::string_view report : {"Error:", "Unrecoverable error", "%%[ Error"})
        if (output.find(report) != std::string::npos)
            return "Ghostscript reported an error:\n" + output;
    return {};
}

std::string postScriptOf(std::string_view job) {
    const size_t start = job.find("%!PS");
    if (start == std::string_view::npos)
        return {};
    const bool binary = start >= 2 && job.substr(start - 2, 2) == "\x01M";
    size_t end = job.find(kUniversalExit, start);
    if (end == std::string_view::npos)
        end = job.size();
    std::string_view program = job.substr(start, end - start);
    if (binary)
        return unquoted(program);
    while (!program.empty() && program.back() == '\x04')
        program.remove_suffix(1);
    return std::string(program);
}

GhostscriptRun runGhostscript(std::string_view program, std::string_view device,
                              const std::vector<std::string>& arguments) {
    GhostscriptRun run;
    std::string path = (std::filesystem::path(::testing::TempDir()) / "pdgs-XXXXXX").string();
    const int descriptor = ::mkstemp(path.data());
    if (descriptor < 0) {
        run.output = "no temporary file for Ghostscript";
        return run;
    }
    ::close(descriptor);
    {
        std::ofstream file(path, std::ios::binary);
        file.write(program.data(), static_cast<std::streamsize>(program.size()));
    }
    std::string command = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=" + std::string(device);
    for (const std::string& argument : arguments)
        command += " " + quotedArgument(argument);
    command += " " + quotedArgument(path) + " 2>&1 </dev/null";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        size_t n = 0;
        while ((n = ::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            run.output.append(chunk, n);
        const int status = ::pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::remove(path);
    for (size_t at = run.output.find("%%[Page: "); at != std::string::npos;
         at = run.output.find("%%[Page: ", at + 1))
        ++run.pages;
    return run;
}

GhostscriptRun runJob(std::string_view job) {
    return runGhostscript(postScriptOf(job));
}
