// What makes this library the PCL XL personality's user interface: its
// sessions answer the further device capabilities, and the Effects tab's
// scaling scroll bar is hooked. Set while the library loads, before the
// spooler can call it.
#include "modules/pdui6/scaling_scroll.h"
#include "ui/pages/scaling_wrapper.h"
#include "winnt40/ui_session.h"

namespace {

bool enableAtLoad() {
    GUISession::enableExtendedCapabilities(true);
    GScalingWrapper::setScrollBarHook(hookScalingScrollBar);
    return true;
}

const bool gEnabled = enableAtLoad();

}  // namespace
