#include "pipeline/null_command.h"

namespace {
constexpr DWORD kVersion = 1;
}  // namespace

std::uint32_t GNullCommand::binaryStoreSize() const {
    return GCommand::binaryStoreSize() + 4;
}

void GNullCommand::saveGuts(RWvostream& out) const {
    GCommand::saveGuts(out);
    out << kVersion;
}

void GNullCommand::restoreGuts(RWvistream& in) {
    GCommand::restoreGuts(in);
    if (in.good())
        restoreVersion(in, kVersion);
}
