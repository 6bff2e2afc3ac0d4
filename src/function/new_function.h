#pragma once
// The new-function screen: the help page with the notation, then the function
// editor KESTROL2 on the working function file DAT., whose first line becomes
// FunctionText and, translated, TranslatedText. It also arms F1, with the
// handler it is given, for the rest of the run.
#include <functional>

#include "platform/machine/machine.h"
#include "state/program_variables.h"
#include "toolbox/window_stack.h"

namespace stabcrit::function {

// The working function file and the editor's command line.
inline constexpr const char* WorkingFunctionFile = "DAT.";
inline constexpr const char* EditorCommand = "KESTROL2 DAT.";

// An empty TranslatedText afterwards means there is no usable function: the
// caller goes back to the menu. That is also the outcome when the editor left
// no DAT. or an empty one, and, after a window that says why, when DAT. is
// not a regular file or is too large to be a function file. The machine keeps
// `helpKeyHandler` as the F1 trap handler to the end of the run: what it
// refers to must live as long.
void NewFunction(platform::Machine& machine, toolbox::WindowStack& windows, state::ProgramVariables& variables,
                 std::function<void()> helpKeyHandler);

// The first line of DAT. (up to CR or LF, at most 255 characters), or an
// empty text when the file is missing or empty. A DAT. that is not a regular
// file (a FIFO, a device) or is larger than any function file is refused
// without waiting on it: the text is empty and `refusal` says why (CP866).
std::string readWorkingFunction(platform::Machine& machine, std::string* refusal = nullptr);

// The function text of a first line as the read service gives it (up to its
// CR): a file written with LF line ends (as Linux editors write them) has its
// first line end at the LF, as the editor shows it; the rest must not reach
// the work program, where an LF would start lines of its own.
std::string functionTextOf(const std::string& firstLine);

}  // namespace stabcrit::function
