// A checker of the document structuring conventions for the tests, written
// from the conventions and sharing nothing with the emitter. A PostScript
// program (already out of its framing) passes when:
//  - its first line is "%!PS-Adobe-3.0" and no line is longer than 255
//    bytes; no byte is a control character but CR, LF and tab (the job
//    says its data is clean 8-bit);
//  - the header runs to "%%EndComments" and every line in it is a comment;
//    values deferred there with "(atend)" are given in the trailer, and a
//    header value is never left empty;
//  - the prolog ("%%BeginProlog" to "%%EndProlog") comes before the setup
//    ("%%BeginSetup" to "%%EndSetup"), and both before the first page;
//  - resources open and close in pairs, never across a section boundary;
//  - pages are "%%Page: n n" with n counting 1, 2, ..., each with its page
//    setup and its "%%PageTrailer", and the trailer's "%%Pages:" is their
//    count;
//  - "%%BoundingBox:" in the trailer is four integers;
//  - "%%Trailer" follows the last page and "%%EOF" is the last line.
#pragma once

#include <string>
#include <string_view>

/// What breaks the conventions, or empty when nothing does.
std::string dscFault(std::string_view program);
