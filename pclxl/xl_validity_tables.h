#pragma once

// The operator codes and attribute numbers the stream accepts: those the
// PCL XL protocol defines (class 2.0 numbering with the later additions this
// driver sends). Anything else is refused before a byte is written.

#include <cstdint>

bool xlOperatorDefined(uint32_t code);
bool xlAttributeDefined(uint32_t number);
