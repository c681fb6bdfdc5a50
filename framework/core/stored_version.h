// Class versions: of a class that still reads some of its older stored
// forms, and of one that stores nothing but its version.
#pragma once

#include "framework/core/persistent.h"
#include "platform/toolsh/vstream.h"
#include "platform/win32/windows_types.h"

/// Reads the class version into `version`. One outside lowest..highest marks
/// the stream bad, so that nothing after it is misread. Answers whether the
/// stream is still good.
inline bool restoreVersionIn(RWvistream& in, DWORD lowest, DWORD highest, DWORD& version) {
    in >> version;
    if (in.good() && (version < lowest || version > highest))
        in.setBad();
    return in.good();
}

/// A class that stores nothing of its own but its class version, which must
/// be 1.
template <class Base>
class WithVersionOnly : public Base {
public:
    using Base::Base;

    std::uint32_t binaryStoreSize() const override { return Base::binaryStoreSize() + 4; }
    void saveGuts(RWvostream& out) const override {
        Base::saveGuts(out);
        out << kVersion;
    }
    void restoreGuts(RWvistream& in) override {
        Base::restoreGuts(in);
        MPersistent::restoreVersion(in, kVersion);
    }
    using MPersistent::restoreGuts;
    using MPersistent::saveGuts;

private:
    static constexpr DWORD kVersion = 1;
};
