// `host dialog FILE ID --png OUT`: shows a dialog of a resource file as a
// person would see it, painted by the window stand-ins and written as a
// PNG. Nothing is installed or loaded but the resource file.
#pragma once

#include <iosfwd>
#include <string>

/// Answers the exit code: 0 written, 1 for a resource file, dialog or
/// output that fails (the reason goes to `err`).
int writeDialogPicture(const std::string& resourceFile, const std::string& dialogId, const std::string& pngPath,
                       std::ostream& out, std::ostream& err);
