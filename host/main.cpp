// The stand-in print subsystem: installs a printer with the driver and
// loads the driver's libraries as the spooler and the graphics engine would.
//
//   host install [--model pcl5e|pclxl] [--printer NAME] [--port PORT] [--library FILE] [--data FILE] [--ui FILE]
//   host probe [--printer NAME]
//   host play JOB [--printer NAME]
//   host ui ENTRY [ARGUMENTS...] [--printer NAME]
//   host dialog FILE ID --png OUT

#include "host/dialog_picture.h"
#include "host/install.h"
#include "host/play.h"
#include "host/probe.h"
#include "host/ui_call.h"

#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: host install [--model pcl5e|pclxl] [--printer NAME] [--port PORT] [--library FILE] [--data FILE] [--ui FILE]\n"
    "       host probe [--printer NAME]\n"
    "       host play JOB [--printer NAME]\n"
    "       host ui ENTRY [ARGUMENTS...] [--printer NAME]\n"
    "       host dialog FILE ID --png OUT\n";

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

std::string optionOr(const std::map<std::string, std::string>& options, const std::string& name,
                     const std::string& fallback) {
    const auto found = options.find(name);
    return found == options.end() ? fallback : found->second;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string command = argv[1];
    const std::vector<std::string> words(argv + 2, argv + argc);
    std::map<std::string, std::string> options;
    const InstallRequest defaults = defaultInstallRequest();
    if (command == "install") {
        if (!readOptions(words, {"--model", "--printer", "--port", "--library", "--data", "--ui"}, options))
            return 2;
        const std::optional<InstallRequest> model = modelInstallRequest(optionOr(options, "--model", "pcl5e"));
        if (!model) {
            std::cerr << "host: unknown model " << options["--model"] << "\n" << kUsage;
            return 2;
        }
        const InstallRequest request{optionOr(options, "--printer", model->printer),
                                     optionOr(options, "--port", model->port),
                                     optionOr(options, "--library", model->library),
                                     optionOr(options, "--data", model->dataFile), model->driver,
                                     optionOr(options, "--ui", model->ui)};
        return installPrinter(request, std::cout, std::cerr);
    }
    if (command == "probe") {
        if (!readOptions(words, {"--printer"}, options))
            return 2;
        return probePrinter(optionOr(options, "--printer", defaults.printer), std::cout, std::cerr);
    }
    if (command == "play") {
        if (words.empty() || !readOptions({words.begin() + 1, words.end()}, {"--printer"}, options)) {
            if (words.empty())
                std::cerr << "host: play needs a job script\n" << kUsage;
            return 2;
        }
        return playJob(optionOr(options, "--printer", defaults.printer), words[0], std::cout, std::cerr);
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
            return 2;
        }
        return writeDialogPicture(words[0], words[1], options["--png"], std::cout, std::cerr);
    }
    std::cerr << "host: unknown command " << command << "\n" << kUsage;
    return 2;
}
