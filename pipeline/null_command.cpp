/*
 * Stores the command as its base class does, then adds a four-byte version number that is checked
 * while the stream is good.
 */
#include "pipeline/null_command.h"

namespace {
constexpr DWORD kNullCommandVersion = 1;
}  // namespace

std::uint32_t GNullCommand::binaryStoreSize() const {
    return GCommand::binaryStoreSize() + 4;
}

void GNullCommand::saveGuts(RWvostream& out) const {
    GCommand::saveGuts(out);
    out << kNullCommandVersion;
}

void GNullCommand::restoreGuts(RWvistream& in) {
    GCommand::restoreGuts(in);
    if (in.good())
        restoreVersion(in, kNullCommandVersion);
}
