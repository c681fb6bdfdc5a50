// The lock levels of the UI-private items. A lock item holds a level (0
// shown and enabled, 1 shown but disabled, 2 hidden); a reason item holds the
// string id of the explanation a page's tip shows. A missing lock reads as
// level 0. The items themselves are named in framework/settings/setting_ids.h.
#pragma once

#include "platform/win32/windows_types.h"

namespace privateid {

constexpr SHORT kShown = 0;
constexpr SHORT kDisabled = 1;
constexpr SHORT kHidden = 2;

}  // namespace privateid
