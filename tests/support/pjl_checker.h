// A reader of PJL job framing for the tests, written from the job language's
// rules and sharing nothing with the stage: the header opens with the
// universal exit and the footer closes with it; every line starts with
// "@PJL" and ends with CR LF; quotes pair up within a line and nothing but
// the tab is a control character; the header's first line is the one JOB
// line and its last the one ENTER LANGUAGE line; the footer's last line is
// the one EOJ line, naming the job the JOB line named.
#pragma once

#include <string>
#include <string_view>

/// What is wrong with the framing, or empty when nothing is.
std::string pjlFramingFault(std::string_view header, std::string_view footer);
