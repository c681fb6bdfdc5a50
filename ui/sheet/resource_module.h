// The UI resource module: the module every dialog template, string, bitmap
// and cursor of the property sheets comes from, loaded once for all the
// sheets of the process and freed when the last one ends. A sheet's start
// calls loadResourceModule and its end freeResourceModule, once each; the
// use count and the handle change together under one lock, so sheets
// opened and closed on different threads never see a count without its
// module.
#pragma once

#include "platform/user/dialogs.h"

#include <string>

/// Records this library's own module handle unless one is recorded.
void recordOwnModule(HMODULE module);
/// Counts one more user; loads the module at `path` when none is loaded.
/// Answers whether a module is loaded now (a failed load is tried again
/// by the next user).
bool loadResourceModule(const std::u16string& path);
/// Counts one user less; the last one frees the module. A call without a
/// user does nothing.
void freeResourceModule();
/// The loaded resource module, or null.
HMODULE resourceModule();
/// This library's own module handle, or null.
HMODULE ownModule();
/// How many users hold the resource module.
int resourceModuleUsers();

/// String `id` of the resource module, at most 255 characters; empty when
/// it does not exist. Answers its length.
int loadString(WORD id, std::u16string& out);
/// String `id` of the resource module, or empty.
std::u16string resourceString(WORD id);
/// String `id` of the resource module, or `fallback` when it is missing.
std::u16string resourceString(WORD id, const char16_t* fallback);
