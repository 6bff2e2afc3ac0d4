/*
 * Supplies the text of --help as one raw string literal, returned through a single function. main
 * passes it to answerHelpOrVersion before it opens any file or touches the terminal, so help works
 * without either.
 */
#include "help_text.h"

namespace stabcrit::kestrol2 {

// The view points into a string literal, which lasts as long as the process, so a caller may keep
// it without copying.
std::string_view helpText() {
  // The text starts right after the parenthesis, so no blank line is printed first, and quotes
  // need no escaping; only a closing parenthesis directly followed by a quote would end it early.
  // The limits and exit statuses are typed in by hand: a change to LineLimit, FunctionFileLimit or
  // main's statuses must be repeated here.
  return R"(Usage: kestrol2 FILE
  or:  kestrol2 --help | --version

The function editor of stabcrit, which runs it as "KESTROL2 DAT.": edits, in
the terminal, the first line of FILE, the stability function, and keeps the
rest of the file byte for byte. FILE is found in the current directory as a
DOS name (any case; "DAT." is the file DAT); a missing file is created. A FILE
that is not a regular file (a FIFO, a device) or is larger than 64 KB is
refused at once, without waiting on it. The line holds up to 255 characters,
in code page 866 on disk (Cyrillic is typed and shown as usual). While you
type, the function is translated as stabcrit will translate it and checked as
the work program's fnu: "Ошибок нет", or the error and its position (a
function with an error can be saved too).

Keys:
  Enter                 save the line and end
  Esc, Ctrl+C           end and leave the file as it was (a missing file gets
                        one empty line, which stabcrit reads as no function;
                        in a directory that takes no new file, nothing is
                        written and the editor says so when it opens)
  Left, Right, Home, End
                        move the cursor
  Backspace, Del        delete before or under the cursor
  Ins                   switch between inserting and overwriting

The file is replaced through a temporary file, so a failed write leaves it as
it was; the failure is shown and the editor stays open (Esc still leaves). The
new file never has wider permissions than the one it was read from. A link
standing under FILE is read through, and the save replaces the link with the
new file: what it pointed to is left as it was.

Exit status: 0 saved or left; 1 no terminal, or the terminal went away; 2 a
wrong command line or a file that cannot be used.

Environment:
  TERM                  the terminal's kind
  LC_ALL, LC_CTYPE, LANG
                        the locale; when it is not UTF-8, C.UTF-8 is taken
)";
}

}  // namespace stabcrit::kestrol2
