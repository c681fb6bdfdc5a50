// What the settings exchange's import makes of one option statement of the
// configuration-management library's file ("printing/Orientation=Landscape"),
// judged before the file is handed over, so that a person learns which
// lines would do nothing. The import lists the features of the contexts
// "physical" and "printing" and reads each key through its adaptor: a key
// no adaptor reads does nothing, and so does an option that none of a
// fixed table's choices names. An option read by a feature's own adaptor
// (a paper size, a tray, a medium, whose meaning rests on the printer) is
// taken as given.
#pragma once

#include <string>

/// Why an import takes nothing from `key`=`option` (as a sentence, naming
/// the key), or empty when it may take it.
std::string unusedImportReason(const std::u16string& key, const std::u16string& option);
