#pragma once

// The PostScript with which the printer device begins a form kept on the
// printer's disk, written out from its description: the store procedure,
// the form's resource, whose paint procedure runs the form's file inside a
// dictionary of its own, and the store of what follows until the end
// marker. Device tests compare with it; writer tests drive the printer with
// it.

#include <string>

/// The definition of form `name` with its intent and its box, the four
/// numbers each followed by a blank.
inline std::string diskFormDefinition(const std::string& name, int intent, const std::string& box) {
    return "            /STORE % <pathname> store -\n"
           "            {\n"
           "                /tempstr 2024 string def\n"
           "                /tmpfile exch (w)file def\n"
           "                /srcfile currentfile 0 (%%VDP_ENDFORM) /SubFileDecode filter def\n"
           "                {\n"
           "                    srcfile tempstr readstring\n"
           "                    {tmpfile exch writestring}\n"
           "                    {dup length 0 ne\n"
           "                        {tmpfile exch writestring}\n"
           "                        {pop}ifelse\n"
           "                        tmpfile flushfile tmpfile closefile\n"
           "                        srcfile closefile exit\n"
           "                    }ifelse\n"
           "                }loop\n"
           "            } bind def\n"
           "            \n"
           "            /nfexec { /Form findresource /ZQ_execform where {pop ZQ_execform}\n"
           "                {execform}ifelse } bind def\n"
           "            \n"
           "            /" +
           name + "\n<<\n /FormType 1\n /Matrix [ 1 0 0 1 0 0 ]\n /FormIntent " + std::to_string(intent) +
           "\n  /PaintProc\n {\n    begin\n     1 dict begin\n     gsave\n     (%disk0%ZQ_VDP1.0/" + name +
           ".ps) run\n     grestore\n     end\n    end\n } bind\n /BBox [ " + box +
           "]\n>> /Form defineresource pop\n(%disk0%ZQ_VDP1.0/" + name + ".ps) STORE\n\n  /showpage {} def\n";
}
