// What makes this library the PCL XL personality's user interface: its
// sessions answer the further device capabilities. Set while the library
// loads, before the spooler can call it.
#include "winnt40/ui_session.h"

namespace {

bool enableAtLoad() {
    GUISession::enableExtendedCapabilities(true);
    return true;
}

const bool gEnabled = enableAtLoad();

}  // namespace
