// The configuration-management stand-in as a test uses it: a fresh state
// root holding its file, and its call log and accepted exports read through
// its own test exports.
#pragma once

#include "platform/dmc/dmc_calls.h"
#include "platform/win32/module_loader.h"
#include "tests/platform/temporary_root.h"
#include "tests/support/build_paths.h"

#include <string>

class DMCStandIn {
public:
    /// The stand-in in `directory`; `file` is its configuration text.
    explicit DMCStandIn(const std::string& file, const std::string& directory = kPdcomm32Dir);
    ~DMCStandIn();
    DMCStandIn(const DMCStandIn&) = delete;
    DMCStandIn& operator=(const DMCStandIn&) = delete;

    void rewrite(const std::string& file);
    std::u16string directory() const;
    /// The calls since the last take, each "name arguments…".
    DMCCallLog takeCalls();
    std::vector<std::pair<std::string, std::string>> takeExports();
    void mutate(unsigned seed);

private:
    TemporaryRoot fRoot;
    std::string fDirectory;
    HMODULE fModule = nullptr;
};
