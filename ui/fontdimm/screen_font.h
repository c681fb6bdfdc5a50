// The screen font of an imported PFM font: made and installed by the
// font-support library in the driver's directory, and looked for among the
// screen's font families.
#pragma once

#include <string>

/// Installs the screen font of the PFM at `pfmPath`. On success with a face
/// name the name replaces `face` and `errorText`; on an error the error's
/// code, detail and the path are added to `errorText`. Without the library
/// the user is told once per process that the driver needs an upgrade.
void installScreenFont(const std::u16string& pfmPath, std::string& face, std::string& errorText);
/// Whether a screen font family has exactly this face name.
bool isScreenFaceInstalled(const std::string& face);
/// Lets the next missing library be reported again (tests only).
void resetScreenFontNotice();
