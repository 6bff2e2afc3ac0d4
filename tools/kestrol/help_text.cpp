/*
 * Supplies the user's description of kestrol as one constant block of text, with nothing computed
 * or filled in at run time. main hands it to answerHelpOrVersion before it checks the arguments or
 * reads a program, so it depends on no other state. Because the figures and behaviour are spelled
 * out by hand, a change elsewhere does not reach them: the exit statuses repeat main's constants,
 * and the error colours and key wait describe showError.
 */
#include "help_text.h"

namespace stabcrit::kestrol {

// The view points into a string literal, which lives as long as the process, so callers may keep
// it and nobody frees it. In a raw literal backslashes stand for themselves: the "\" operator is
// written once, and doubling it would print two. A closing parenthesis directly followed by a
// double quote would end the text early, so wording that needs that pair needs a delimiter in the
// R"( opening. Text starts right after the opening parenthesis, so no blank line comes first, and
// the last line keeps its line end. The 1024 KB stated twice must match ProgramFileLimit / 1024,
// which readProgram prints: 1024 * 1024 = 1048576 bytes.
std::string_view helpText() {
  return R"(Usage: kestrol PROGRAM.BAS
  or:  kestrol --help | --version

The work-program runner of stabcrit: runs a program in the subset of GW-BASIC
that the work program work.bas uses (its head work1.bas followed by
bucl2.bas), which samples the function fnu and writes one value per line to
the file data. PROGRAM.BAS is found in the current directory without regard to
case, as a DOS name, and read only when it is a regular file of at most
1024 KB. The program is compiled once and then run; it runs no commands and
opens only plain file names in the current directory, only regular files,
never through a link and never waiting on a FIFO. A file opened FOR OUTPUT is
written as a new file and takes the name when it is closed: a file that stood
under the name, or a hard link to one elsewhere, is never written into.

The language:
  lines                 numbered, statements separated by ":", REM or ' for
                        remarks; character 26 (Ctrl+Z) ends the text
  statements            LET and assignment, DEF FNname(args)=expression,
                        FOR ... TO ... STEP / NEXT, IF ... THEN ... ELSE, GOTO,
                        GOSUB / RETURN, OPEN "name" FOR OUTPUT|INPUT|APPEND AS
                        #n, PRINT and PRINT #n with ; and ",", INPUT #n,
                        CLOSE, COLOR, CLS, END, SYSTEM
  functions             SIN COS TAN ATN EXP LOG SQR ABS INT FIX SGN CINT CSNG
                        CDBL EOF
  operators             ^ * / \ MOD + -, relations, NOT AND OR XOR EQV IMP
                        (-1 is true)
  constants             decimal (1.5, 2E10, 1D-3, with ! # % as in GW-BASIC),
                        &H hexadecimal, &O and & octal
  types                 as in GW-BASIC, by the suffix of a name: A (or A!)
                        single precision, A% an integer of 16 bits (rounded
                        as CINT), A# double precision: three variables; FN
                        names and parameters the same way (FNA%, X#); FOR
                        counts with A or A%, not A#

Numbers as in GW-BASIC: what is stored, passed to or returned from an FN, or
printed is rounded to its type, within GW-BASIC's range: beyond 1.701412E+38
is an "Overflow" warning, below 2.938736E-39 is 0. Where kestrol departs from
GW-BASIC on purpose: constants are double precision and expressions are
computed in extended precision (long double), rounded only where a value is
stored, so 1E38*3/10 is 3E+37 where GW-BASIC overflows, and a value may differ
from GW-BASIC's in its last digit; numbers are printed in the shortest form
that reads back as the same value (1.7014117E+38, .33333334 and
.6666666666666666 where GW-BASIC prints 1.701412E+38, .3333333 and
.6666666666666667), with D before the exponent of a double.

Warnings go on, as in GW-BASIC: a division by zero (/, \, MOD, 0 to a
negative power) shows "Division by zero", a floating-point overflow
"Overflow", and the program goes on with GW-BASIC's largest number,
1.701412E+38, of the right sign. Integer overflow ("Overflow in 20", e.g.
CINT(40000) or A%=40000) and the other errors stop it.

Errors name the line and what is wrong ("Syntax error in 11", "Illegal
function call in 21", "Undefined function FNQ in 11"); an error inside an FN
names the line that called it. As in GW-BASIC, a statement that does not
parse stops the program only when it is reached: the lines before it run.
Errors are shown in bright white on red, whatever colours the program set, and
on a terminal kestrol then waits for a key, so that the message can be read
before stabcrit's screen returns.

CLOSE (and the end of the program) ends a file written or appended to with
character 26 (Ctrl+Z), as GW-BASIC does; APPEND goes on before it.

Exit status: 0 the program ended (END, SYSTEM or its last line); 1 it stopped
with an error; 2 a wrong command line or a program file that cannot be read
(missing, not a regular file, or larger than 1024 KB).
)";
}

}  // namespace stabcrit::kestrol
