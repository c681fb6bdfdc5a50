#pragma once

// Printers set up in this process as `host install` sets them up, the
// user-interface library's pause after each set-up passed on the pinned
// wait clock instead of slept.

#include "host/install.h"
#include "platform/win32/wait_clock.h"
#include "tests/support/build_paths.h"

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

/// Installs each printer as `host install` does with the request's
/// choices; answers what the installs that failed reported, empty when
/// every one went.
inline std::string installPrinters(const std::vector<InstallRequest>& requests) {
    constexpr DWORD kSetUpPause = 3000;  // the user-interface library's pause after a set-up, in ms
    pinWaitClock();
    std::atomic<bool> installed = false;
    std::thread clock([&installed] {
        while (!installed) {
            // Between set-ups no thread waits: the clock looks again a
            // moment later rather than spinning.
            if (awaitPendingWaits(1))
                advanceWaitClock(kSetUpPause);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::string faults;
    for (const InstallRequest& request : requests) {
        std::ostringstream out, errors;
        if (installPrinter(request, out, errors) != 0)
            faults += request.printer + ": " + errors.str() + "\n";
    }
    installed = true;
    clock.join();
    unpinWaitClock();
    return faults;
}

/// The user-mode graphics library's PCL XL printer.
inline constexpr const char* kUserModeXL = "Office Laser XL User";

/// A second PCL XL printer, of its own driver on the user-mode graphics
/// library, leaving the kernel-mode library's "Office Laser XL" as it was.
inline InstallRequest userModeXLRequest() {
    InstallRequest request = *modelInstallRequest("pclxl");
    request.printer = kUserModeXL;
    request.library = kPdgr5Path;
    request.driver = "PD Laser PCL XL User";
    return request;
}

/// Installs the printer of each model (`host install --model`); answers what
/// the installs that failed reported, empty when every one went.
inline std::string installModels(std::initializer_list<const char*> models) {
    std::vector<InstallRequest> requests;
    std::string faults;
    for (const char* model : models) {
        if (const std::optional<InstallRequest> request = modelInstallRequest(model))
            requests.push_back(*request);
        else
            faults += std::string(model) + ": no such model\n";
    }
    return faults + installPrinters(requests);
}
