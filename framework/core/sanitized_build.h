// Whether this build runs under the address sanitizer. Memory kept for
// reuse would hide a use after release from it, so such a build releases
// every block at once. The thread sanitizer sees the lock that hands a kept
// block from one thread to the next, so its builds keep blocks as others do.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizedBuild = true;
#else
inline constexpr bool kAddressSanitizedBuild = false;
#endif
#else
inline constexpr bool kAddressSanitizedBuild = false;
#endif
