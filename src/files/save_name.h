#pragma once
// What a name typed at the save prompt may be: a plain file name of the
// current directory, nothing else. A name shared by a colleague or typed by
// mistake must not make the save write anywhere else or onto a DOS device.
#include <string>
#include <string_view>

namespace stabcrit::files {

// The name as the save uses it: without the blanks after it (DOS ignores
// them). A name of blanks only is empty: nothing is saved.
std::string trimmedSaveName(std::string_view typed);

// Why the trimmed name cannot be a save name, as a CP866 text for the user,
// or empty when it can: no path separator, no drive, not "." or "..", no name
// part before the extension, no reserved DOS device name (CON, PRN, AUX, NUL,
// CLOCK$, COM1-9, LPT1-9, with any extension), and none of the characters
// DOS does not accept in a name (blanks, control characters, "*+,/:;<=>?[\]|),
// and not longer than the host file system takes.
std::string saveNameProblem(std::string_view name);

}  // namespace stabcrit::files
