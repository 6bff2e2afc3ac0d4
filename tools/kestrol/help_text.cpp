#include "help_text.h"

namespace stabcrit::kestrol {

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
  constants             decimal, &H hexadecimal, &O and & octal
Numbers are single precision, as in GW-BASIC.

Warnings go on, as in GW-BASIC: a division by zero (/, \, MOD, 0 to a
negative power) shows "Division by zero", a floating-point overflow
"Overflow", and the program goes on with GW-BASIC's largest number,
1.701412E+38, of the right sign. Integer overflow ("Overflow in 20", e.g.
CINT(40000)) and the other errors stop it.

Errors name the line and what is wrong ("Syntax error in 11", "Illegal
function call in 21", "Undefined function FNQ in 11"). They are shown in bright
white on red, whatever colours the program set, and on a terminal kestrol then
waits for a key, so that the message can be read before stabcrit's screen
returns.

Exit status: 0 the program ended (END, SYSTEM or its last line); 1 it stopped
with an error; 2 a wrong command line or a program file that cannot be read
(missing, not a regular file, or larger than 1024 KB).
)";
}

}  // namespace stabcrit::kestrol
