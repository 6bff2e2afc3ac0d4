/*
 * Holds the usage text of doscmd as one constant, handed out without copying or formatting. The
 * text describes behaviour implemented elsewhere, such as copyCommand, and nothing ties the two
 * together, so a change to a command's rules or messages has to be repeated here by hand.
 */
#include "help_text.h"

namespace stabcrit::doscmd {

// The view points into a string literal, which lives as long as the program, so callers may keep
// it and need not free anything.
std::string_view helpText() {
  // In a raw literal, backslashes such as those in the TOOL.EXE path stand as written, and a
  // closing parenthesis directly followed by a double quote would end the text early. The text
  // starts right after the opening parenthesis, so there is no blank first line, and it already
  // ends with a line feed. In the first example copyCommand finds two sources and the destination
  // work.bas; more than one source selects ASCII mode when neither /A nor /B is given.
  return R"(Usage: doscmd /C COMMAND LINE
  or:  doscmd --help | --version

The command processor of stabcrit, the one COMSPEC names: it runs one DOS
command line, as COMMAND.COM /C did, and ends with that command's status. It
knows the commands the program's command lines need and never starts a shell.
Blanks, commas and semicolons separate the arguments; names are DOS names,
matched without regard to case, a trailing dot meaning no extension.

Commands:
  COPY SOURCE DESTINATION
                        copy the file byte for byte
  COPY A + B [+ ...] DESTINATION
                        join the files in ASCII mode: each up to its first
                        character 26 (Ctrl+Z), then one 26 at the end; /A and
                        /B choose ASCII or binary, /V is accepted. bucl2.bas
                        always comes from the data directory, never from the
                        current one; any other source missing from the current
                        directory is taken from there too. A source that is
                        not a regular file (a FIFO, a device) is refused with
                        "Access denied", without waiting on it. The
                        destination is replaced whole or not at all, as a new
                        file: a link under its name is replaced, never written
                        through. Prints the DOS count line "N file(s) copied".
  ERASE NAME, DEL NAME  delete files; * and ? match as in DOS; "File not found"
                        when nothing matches; *.* asks first; directories and
                        hidden files are left alone; a link is removed itself,
                        never what it points to
  any other word        run the program of that DOS name (kestrol.exe is
                        kestrol; .EXE and .COM are dropped), looked for in
                        STABCRIT_PROGRAM_DIR, doscmd's own directory, the
                        installed one, then PATH, and never in the current
                        directory (a relative path is refused, an absolute one
                        such as \USR\BIN\TOOL.EXE is taken as it stands);
                        "Bad command or file name" when there is none

Exit status: the command's own; 1 for a command that failed or is unknown, 2
for a command line without /C.

Environment:
  STABCRIT_PROGRAM_DIR=DIR
                        an absolute directory searched first for a program,
                        where scripts and tests put stand-ins
  PATH                  searched for a program after doscmd's own directory
                        and the installed one; an empty entry, "." or any other
                        relative one is passed over, as it would name the
                        current directory
  STABCRIT_DATA_DIR=DIR
                        an absolute directory searched first for bucl2.bas
                        and for a COPY source that the current directory
                        lacks (a relative one is passed over)

Examples:
  doscmd /C copy work1.bas + bucl2.bas,work.bas
                        assemble the work program
  doscmd /C kestrol.exe work.bas
                        run it
  doscmd /C erase DATA  delete the result file
)";
}

}  // namespace stabcrit::doscmd
