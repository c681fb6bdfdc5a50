// The names under which the host installs the driver in the spooler, one
// driver for each personality.
#pragma once

#include <string_view>

inline constexpr std::u16string_view kDriverName = u"PD Laser PCL 5e";
inline constexpr std::u16string_view kXLDriverName = u"PD Laser PCL XL";
inline constexpr std::u16string_view kPSDriverName = u"PD Laser PS";
inline constexpr std::u16string_view kDriverEnvironment = u"Windows NT x86";
