/*
 * Sorts a port name into its kind by testing the narrowed text against one form after another. The
 * device and file tests must come before the trailing-colon test, or "LPT1:" would count as merely
 * named.
 */
#include "framework/services/port_name.h"

#include "framework/services/string_conversion.h"

#include <strings.h>

namespace {

bool isDeviceName(const std::string& name, const char* prefix) {
    // The length test keeps the indexing below in range. "COM3:" passes, while "COM10" fails
    // because its fifth character is not a colon.
    const bool shape = name.size() == 4 || (name.size() == 5 && name[4] == ':');
    return shape && strncasecmp(name.c_str(), prefix, 3) == 0 && name[3] >= '0' && name[3] <= '9';
}

}  // namespace

GPortKind classifyPortName(const std::u16string& portName) {
    const std::string name = narrowAnsi(portName);
    if (name.starts_with("\\\\"))
        return GPortKind::kNetwork;
    if (isDeviceName(name, "lpt"))
        return GPortKind::kParallel;
    if (isDeviceName(name, "com"))
        return GPortKind::kSerial;
    if (strcasecmp(name.c_str(), "file:") == 0)
        return GPortKind::kFile;
    if (name.ends_with(':'))
        return GPortKind::kNamed;
    return GPortKind::kOther;
}
