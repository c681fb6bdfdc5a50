/*
 * Takes the PostScript out of a printer job and runs it through the `gs` command, collecting what
 * it prints. The program goes into a temporary file between two small probe files; the three run
 * in one interpreter, so the second probe can compare the stacks and save level with what the
 * first one stored. Pages and probe values are then read back from the captured output into the
 * run's fields, and fault() judges those fields.
 */
#include "tests/support/ghostscript_runner.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr std::string_view kUniversalExit = "\x1B%-12345X";
// The job language's switch to the interpreter: the interpreter reads
// everything after its line.
constexpr std::string_view kEnterLanguage = "@PJL ENTER LANGUAGE";
constexpr std::string_view kBinaryProtocol = "\x01M";
// Must stay the text that kProbeEnd prints, since readProbe searches for it.
constexpr std::string_view kProbeMark = "%%[Probe: ";
// Before the job: the depths it starts with. After it: what it left.
constexpr std::string_view kProbeStart =
    "userdict /pdProbeDicts countdictstack put userdict /pdProbeLevel vmstatus pop pop put\n";
// Prints operands, dictionaries, save levels and memory in the order readProbe reads them, as in
// "%%[Probe: 0 0 0 81234]%%". `count` comes before the mark is pushed, so the probe does not count
// its own operands. vmstatus leaves level, used and maximum; after `pop exch` the level is on top
// to be compared and the used bytes wait below it.
constexpr std::string_view kProbeEnd =
    "count 0 gt {(Operands left:) = pstack} if\n"
    "count (%%[Probe: ) print =only ( ) print countdictstack userdict /pdProbeDicts get sub =only ( ) print\n"
    "vmstatus pop exch userdict /pdProbeLevel get sub =only ( ) print =only (]%%) = flush\n";

/// Writes `text` to a new temporary file; answers its path, empty on failure.
std::string temporaryFile(std::string_view text) {
    std::string path = (std::filesystem::path(::testing::TempDir()) / "pdgs-XXXXXX").string();
    // mkstemp creates the file and writes its name over the X's in place. The descriptor is closed
    // because the stream opens the file by name.
    const int descriptor = ::mkstemp(path.data());
    if (descriptor < 0)
        return {};
    ::close(descriptor);
    std::ofstream file(path, std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    return path;
}

void readProbe(GhostscriptRun& run) {
    // The last mark counts, as the probe runs after the job and the job might print the same text.
    const size_t at = run.output.rfind(kProbeMark);
    if (at == std::string::npos)
        return;
    std::istringstream values(run.output.substr(at + kProbeMark.size(), 80));
    long operands = 0, dictionaries = 0, levels = 0, used = 0;
    // The fields change together or not at all, so they stay at -1 when the probe line is missing
    // or cut short. The fourth number ends at the "]".
    if (values >> operands >> dictionaries >> levels >> used) {
        run.operandsLeft = operands;
        run.dictionariesAdded = dictionaries;
        run.saveLevelsAdded = levels;
        run.memoryUsed = used;
    }
}

// A quoted byte is skipped once decoded, so 0x01 0x44 yields a 0x04 that stays, while a bare 0x04
// is dropped. A 0x01 at the very end has nothing to quote and is kept.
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

// Inside single quotes the shell takes everything literally but the quote itself, which has to
// close, escape and reopen them: it's becomes 'it'\''s'.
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
    // Stands for all the probe's values, which readProbe sets together. It comes before the
    // comparison with 0, or a missing probe would read as -1 operands left.
    if (operandsLeft < 0)
        return "the probe after the job did not run:\n" + output;
    if (operandsLeft != 0 || dictionariesAdded != 0 || saveLevelsAdded != 0)
        return "the job left " + std::to_string(operandsLeft) + " operands, " + std::to_string(dictionariesAdded) +
               " dictionaries and " + std::to_string(saveLevelsAdded) + " save levels:\n" + output;
    return {};
}

std::string postScriptOf(std::string_view job) {
    size_t start = 0;
    if (const size_t enter = job.find(kEnterLanguage); enter != std::string_view::npos) {
        const size_t lineEnd = job.find('\n', enter);
        // An ENTER LANGUAGE line that never ends leaves an empty program.
        start = lineEnd == std::string_view::npos ? job.size() : lineEnd + 1;
    }
    // Searched from the program's start, so that an exit sequence ahead of the language line does
    // not end the program.
    size_t end = job.find(kUniversalExit, start);
    if (end == std::string_view::npos)
        end = job.size();
    std::string_view program = job.substr(start, end - start);
    // Leading Ctrl-D bytes go first, since they would hide the protocol switch from the test
    // below.
    while (!program.empty() && program.front() == '\x04')
        program.remove_prefix(1);
    if (program.starts_with(kBinaryProtocol))
        return unquoted(program.substr(kBinaryProtocol.size()));
    while (!program.empty() && program.back() == '\x04')
        program.remove_suffix(1);
    return std::string(program);
}

GhostscriptRun runGhostscript(std::string_view program, std::string_view device,
                              const std::vector<std::string>& arguments) {
    GhostscriptRun run;
    const std::string start = temporaryFile(kProbeStart), path = temporaryFile(program),
                      end = temporaryFile(kProbeEnd);
    // exitCode is still -1 here, so fault() reports this message.
    if (start.empty() || path.empty() || end.empty()) {
        run.output = "no temporary file for Ghostscript";
        return run;
    }
    std::string command = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=" + std::string(device);
    for (const std::string& argument : arguments)
        command += " " + quotedArgument(argument);
    // Standard error joins the pipe so that reports keep their place in the output, and the empty
    // input keeps the interpreter from waiting on the terminal.
    command += " " + quotedArgument(start) + " " + quotedArgument(path) + " " + quotedArgument(end) + " 2>&1 </dev/null";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        size_t n = 0;
        while ((n = ::fread(chunk, 1, sizeof chunk, pipe)) > 0)
            run.output.append(chunk, n);
        const int status = ::pclose(pipe);
        // A run ended by a signal has no exit code and counts as -1, as does a pipe that did not
        // open.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    for (const std::string& file : {start, path, end})
        std::filesystem::remove(file);
    for (size_t at = run.output.find("%%[Page: "); at != std::string::npos;
         at = run.output.find("%%[Page: ", at + 1))
        ++run.pages;
    readProbe(run);
    return run;
}

GhostscriptRun runJob(std::string_view job) {
    return runGhostscript(postScriptOf(job));
}

std::string onRamDisk(std::string program) {
    constexpr std::string_view disk = "%disk0%", ram = "%ram%";
    // The search goes on behind the inserted name, so replaced text is not scanned again.
    for (size_t at = program.find(disk); at != std::string::npos; at = program.find(disk, at + ram.size()))
        program.replace(at, disk.size(), ram);
    return program;
}
