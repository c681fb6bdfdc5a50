// The stand-in print subsystem: installs a printer with the driver and
// loads the driver's libraries as the spooler and the graphics engine would.
//
//   host install [--model pcl5e|pclxl|postscript] [--printer NAME] [--port PORT] [--library FILE] [--data FILE]
//                [--ui FILE] [--dmc FILE] [--agent FILE]
//   host probe [--printer NAME] [--paper PAPER] [--orientation portrait|landscape]
//   host play JOB [--printer NAME] [--render vector|graphics|all|whole] [--devmode FILE | --no-devmode]
//             (the options may come before the job too)
//   host --help
//   host render JOB DIR [--resolution DPI] [--depth 1|8] [--size WIDTHxHEIGHT]
//   host ui ENTRY [ARGUMENTS...] [--printer NAME]
//   host dialog FILE ID --png OUT
//   host properties --png DIR [--sheet document|device] [--printer NAME] [--script FILE]

#include "host/dialog_picture.h"
#include "host/exit_status.h"
#include "host/install.h"
#include "host/play.h"
#include "host/probe.h"
#include "host/property_pictures.h"
#include "host/render.h"
#include "host/ui_call.h"
#include "platform/win32/state_store.h"
#include "platform/win32k/engine_test_hooks.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: host install [--model pcl5e|pclxl|postscript] [--printer NAME] [--port PORT] [--library FILE] [--data FILE]\n"
    "                    [--ui FILE] [--dmc FILE] [--agent FILE]\n"
    "       host probe [--printer NAME] [--paper PAPER] [--orientation portrait|landscape]\n"
    "       host play JOB [--printer NAME] [--render vector|graphics|all|whole]\n"
    "                 [--devmode FILE | --no-devmode]\n"
    "       host render JOB DIR [--resolution DPI] [--depth 1|8] [--size WIDTHxHEIGHT]\n"
    "       host ui ENTRY [ARGUMENTS...] [--printer NAME]\n"
    "       host dialog FILE ID --png OUT\n"
    "       host properties --png DIR [--sheet document|device] [--printer NAME] [--script FILE]\n"
    "       host --help\n"
    "The options of play may come before its job script too.\n";

/// The options of one command as name and value, or false (with a
/// message) for an option the command does not take or one without value.
bool readOptions(const std::vector<std::string>& words, const std::vector<std::string>& known,
                 std::map<std::string, std::string>& options) {
    for (size_t i = 0; i < words.size(); i += 2) {
        bool isKnown = false;
        for (const std::string& name : known)
            isKnown = isKnown || words[i] == name;
        if (!isKnown || i + 1 >= words.size()) {
            std::cerr << "host: " << (isKnown ? "missing value for " : "unknown option ") << words[i] << "\n"
                      << kUsage;
            return false;
        }
        options[words[i]] = words[i + 1];
    }
    return true;
}

/// The options of a command given before, among or after its other words
/// (`host play --printer NAME JOB` as `host play JOB --printer NAME`), and
/// those other words in order; false (with a message) as readOptions.
bool readOptionsAnywhere(const std::vector<std::string>& words, const std::vector<std::string>& known,
                         std::map<std::string, std::string>& options, std::vector<std::string>& others) {
    for (size_t i = 0; i < words.size(); ++i) {
        if (!words[i].starts_with("--")) {
            others.push_back(words[i]);
            continue;
        }
        const size_t end = std::min(i + 2, words.size());
        if (!readOptions({words.begin() + static_cast<std::ptrdiff_t>(i), words.begin() + static_cast<std::ptrdiff_t>(end)},
                         known, options))
            return false;
        i = end - 1;
    }
    return true;
}

/// Takes every `flag` (an option without a value) out of the words; true
/// when there was one.
bool takeFlag(std::vector<std::string>& words, const std::string& flag) {
    const auto end = std::remove(words.begin(), words.end(), flag);
    const bool found = end != words.end();
    words.erase(end, words.end());
    return found;
}

std::string optionOr(const std::map<std::string, std::string>& options, const std::string& name,
                     const std::string& fallback) {
    const auto found = options.find(name);
    return found == options.end() ? fallback : found->second;
}

/// A whole number of at least 1 and at most `largest` from the text; 0
/// when it is none.
LONG positiveNumber(const std::string& text, LONG largest) {
    LONG value = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || value > largest / 10)
            return 0;
        value = value * 10 + (c - '0');
    }
    return value <= largest ? value : 0;
}

int render(const std::vector<std::string>& words) {
    std::map<std::string, std::string> options;
    if (words.size() < 2 ||
        !readOptions({words.begin() + 2, words.end()}, {"--resolution", "--depth", "--size"}, options)) {
        if (words.size() < 2)
            std::cerr << "host: render needs a job script and a directory\n" << kUsage;
        return kExitBadInput;
    }
    RenderRequest request;
    request.scriptPath = words[0];
    request.directory = words[1];
    request.resolution = positiveNumber(optionOr(options, "--resolution", "600"), 4800);
    request.depth = static_cast<int>(positiveNumber(optionOr(options, "--depth", "1"), 8));
    if (const std::string size = optionOr(options, "--size", ""); !size.empty()) {
        const size_t x = size.find('x');
        const LONG width = x == std::string::npos ? 0 : positiveNumber(size.substr(0, x), 0x7FFFFFFF);
        const LONG height = x == std::string::npos ? 0 : positiveNumber(size.substr(x + 1), 0x7FFFFFFF);
        if (width == 0 || height == 0) {
            std::cerr << "host: --size takes WIDTHxHEIGHT in pixels\n" << kUsage;
            return kExitBadInput;
        }
        request.size = std::pair{width, height};
    }
    if (request.resolution == 0) {
        std::cerr << "host: --resolution takes 1 to 4800, not " << optionOr(options, "--resolution", "") << "\n"
                  << kUsage;
        return kExitBadInput;
    }
    if (request.depth != 1 && request.depth != 8) {
        std::cerr << "host: --depth takes 1 or 8, not " << optionOr(options, "--depth", "") << "\n" << kUsage;
        return kExitBadInput;
    }
    return renderJob(request, std::cout, std::cerr);
}

int properties(const std::vector<std::string>& words, const std::string& defaultPrinter) {
    std::map<std::string, std::string> options;
    if (!readOptions(words, {"--png", "--sheet", "--printer", "--script"}, options))
        return kExitBadInput;
    const std::string sheet = optionOr(options, "--sheet", "");
    if (!options.contains("--png") || (!sheet.empty() && sheet != "document" && sheet != "device")) {
        std::cerr << "host: properties needs --png DIR; --sheet is document or device\n" << kUsage;
        return kExitBadInput;
    }
    SheetActions actions;
    if (options.contains("--script")) {
        std::optional<SheetActions> read = readSheetActions(options["--script"], std::cerr);
        if (!read)
            return kExitBadInput;
        actions = std::move(*read);
    }
    return writePropertyPictures(optionOr(options, "--printer", defaultPrinter), options["--png"], sheet, actions,
                                 std::cout, std::cerr);
}

// The engine's debug output (the kernel-mode library's heap report at the
// end of each job) goes where a kernel debugger would read it, not among the
// host's messages: a log in the state directory.
void logEngineDebugOutput() {
    win32k::captureDebugPrint([](std::string_view text) {
        std::ofstream log(pdstore::root() / "debug.log", std::ios::app | std::ios::binary);
        log << text;
    });
}

}  // namespace

int main(int argc, char** argv) {
    logEngineDebugOutput();
    if (argc < 2) {
        std::cerr << kUsage;
        return kExitBadInput;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    const std::vector<std::string> words(argv + 2, argv + argc);
    std::map<std::string, std::string> options;
    const InstallRequest defaults = defaultInstallRequest();
    if (command == "install") {
        if (!readOptions(words, {"--model", "--printer", "--port", "--library", "--data", "--ui", "--dmc", "--agent"}, options))
            return kExitBadInput;
        const std::optional<InstallRequest> model = modelInstallRequest(optionOr(options, "--model", "pcl5e"));
        if (!model) {
            std::cerr << "host: unknown model " << options["--model"] << "\n" << kUsage;
            return kExitBadInput;
        }
        const InstallRequest request{optionOr(options, "--printer", model->printer),
                                     optionOr(options, "--port", model->port),
                                     optionOr(options, "--library", model->library),
                                     optionOr(options, "--data", model->dataFile), model->driver,
                                     optionOr(options, "--ui", model->ui), optionOr(options, "--dmc", ""),
                                     optionOr(options, "--agent", "")};
        return installPrinter(request, std::cout, std::cerr);
    }
    if (command == "probe") {
        if (!readOptions(words, {"--printer", "--paper", "--orientation"}, options))
            return kExitBadInput;
        ProbePage page;
        if (options.contains("--paper") && !(page.paper = paperNamed(options["--paper"]))) {
            std::cerr << "host: unknown paper " << options["--paper"] << " (Letter, Legal, Executive, A4, A5, B5, "
                      << "Com10, DL, C5 or Monarch)\n" << kUsage;
            return kExitBadInput;
        }
        if (options.contains("--orientation") && !(page.orientation = orientationNamed(options["--orientation"]))) {
            std::cerr << "host: --orientation is portrait or landscape\n" << kUsage;
            return kExitBadInput;
        }
        return probePrinter(optionOr(options, "--printer", defaults.printer), page, std::cout, std::cerr);
    }
    if (command == "play") {
        std::vector<std::string> playWords = words;
        const bool noDevmode = takeFlag(playWords, "--no-devmode");
        std::vector<std::string> jobs;
        if (!readOptionsAnywhere(playWords, {"--printer", "--render", "--devmode"}, options, jobs))
            return kExitBadInput;
        if (jobs.size() != 1) {
            std::cerr << "host: play needs one job script" << (jobs.empty() ? "" : ", not " + jobs.back()) << "\n"
                      << kUsage;
            return kExitBadInput;
        }
        if (noDevmode && options.contains("--devmode")) {
            std::cerr << "host: play takes --devmode FILE or --no-devmode, not both\n" << kUsage;
            return kExitBadInput;
        }
        std::optional<JobRender> render;
        if (options.count("--render")) {
            render = renderNamed(options["--render"]);
            if (!render) {
                std::cerr << "host: --render is vector, graphics, all or whole\n" << kUsage;
                return kExitBadInput;
            }
        }
        return playJob(optionOr(options, "--printer", defaults.printer), jobs.front(), render,
                       JobDevmodeSource{optionOr(options, "--devmode", ""), noDevmode}, std::cout, std::cerr);
    }
    if (command == "ui") {
        std::vector<std::string> entry = words;
        std::string printer = defaults.printer;
        if (entry.size() >= 2 && entry[entry.size() - 2] == "--printer") {
            printer = entry.back();
            entry.resize(entry.size() - 2);
        }
        return callUIEntry(printer, entry, std::cout, std::cerr);
    }
    if (command == "dialog") {
        if (words.size() < 2 || !readOptions({words.begin() + 2, words.end()}, {"--png"}, options) ||
            !options.contains("--png")) {
            std::cerr << "host: dialog needs a resource file, a dialog id and --png OUT\n" << kUsage;
            return kExitBadInput;
        }
        return writeDialogPicture(words[0], words[1], options["--png"], std::cout, std::cerr);
    }
    if (command == "properties")
        return properties(words, defaults.printer);
    if (command == "render")
        return render(words);
    std::cerr << "host: unknown command " << command << "\n" << kUsage;
    return kExitBadInput;
}
