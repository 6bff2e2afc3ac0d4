#pragma once
// The work program for the help page's example, assembled as the program
// assembles it: the four-line head, then bucl2.bas, then character 26, as the
// DOS copy command in ASCII mode leaves it.
#include <string>
#include <string_view>

namespace stabcrit::bench {

// The head with the number texts as given ("0", "6.28", ".01"), CR LF lines.
std::string workProgramHead(std::string_view xmin, std::string_view xmax, std::string_view step);

// The head followed by the source tree's data/bucl2.bas, its limit of 5,001
// values raised so that the loop covers the whole interval. Throws
// std::runtime_error naming the file when bucl2.bas cannot be read.
std::string workProgram(std::string_view xmin, std::string_view xmax, std::string_view step);

}  // namespace stabcrit::bench
