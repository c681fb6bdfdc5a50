// The kind of a printer port, from its name.
#pragma once

#include <string>

enum class GPortKind : int { kOther = 0, kNamed = 1, kFile = 2, kParallel = 3, kSerial = 4, kNetwork = 5 };

/// Network for a UNC path; parallel or serial for "LPTn"/"COMn" with an
/// optional colon (one digit, any case); file for "FILE:"; named for any
/// other name ending in a colon; other for the rest.
GPortKind classifyPortName(const std::u16string& portName);
