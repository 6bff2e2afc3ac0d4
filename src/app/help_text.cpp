/*
 * Puts the --help text together from three raw string literals and the data directory, which is
 * named in two places. main builds the string whenever there is at least one argument and hands it
 * to answerHelpOrVersion, so it is built even for an argument that turns out to be unknown. The
 * text is plain prose that nothing checks against the program: a change to the menu, the exit
 * statuses or the environment variables has to be carried over here by hand.
 */
#include "app/help_text.h"

#include "about/installation.h"

namespace stabcrit::app {

// Each call builds a new string and keeps no state. The exit statuses it lists repeat values set
// elsewhere: in main.cpp runToEnd returns 1 after a BasicError or an InternalError, and main
// returns 2 when chooseDisplay gives no display, the same 2 that commandLineError gives for a
// wrong command line. The menu items follow MenuActions: 1 to 5 the examples, 6 the own function,
// 7 read, 8 save, 9 and Esc the end of work.
std::string helpText() {
  // This has to be a std::string, because two string literals or character pointers cannot be
  // joined with +. With it as the second operand, the sum below runs from left to right as string
  // plus literal. The function does not look at STABCRIT_DATA_DIR itself; the help only describes
  // that variable as a directory searched before this one.
  const std::string data(about::DataDirectory);
  // Between the parentheses of a raw literal every blank and line break is printed as it stands,
  // so the lines start at the left margin whatever the indentation of the code, and a closing
  // parenthesis followed by a double quote would end the literal early. "Usage:" follows the
  // opening parenthesis directly to avoid an empty first line. With the directory /d the joins
  // give "In /d:" and, further down, "/d; a relative one is"; a long path makes those lines
  // longer, as nothing wraps them again. The man page is made from this output, so its headings
  // and columns matter there too.
  return R"(Usage: stabcrit
  or:  stabcrit --help | --version

Finds the critical parameter of a stability equation of structural mechanics:
the value of x at which a stability function built from the bar-stability
functions F1..F4, H1, H2 and U1..U3 changes sign. It samples the function over
an interval with a step you give, draws the samples as bars on a 640 x 200
graphics screen and prints every sign change, bracketed between two
neighbouring samples, under the graph. The screens are in Russian. It works in
the current directory, needs a terminal of at least 80 x 25 and takes no
arguments but --help and --version.

The Function menu ([ МЕНЮ Функция ]):
  items 1-5             the built-in example functions
  item 6                your own function (ВАША ФУНКЦИЯ, spaced out on the
                        screen): a help page of the notation, then the editor
                        kestrol2 on the first line of DAT (Enter saves, Esc
                        leaves it as it was); kestrol computes it
  ЧИТАТЬ ИЗ ФАЙЛА       load a function file (*.DAT) chosen from a list
  ЗАПИСАТЬ В ФАЙЛ       save the current function under a name you type
  ЗАВЕРШИТЬ РАБОТУ      end the work, as Esc does
Each search asks for X min, X max and the step, then shows the graph; Esc
returns to the menu. The fields of the built-in examples keep what was typed
last (empty at first); those of your own function start at 0, 6.28 and 0.01.

Keys:
  Up, Down, Left, Right, keypad 8 2 4 6, - and +
                        move the bar in the menu and in the file list
  Enter                 choose; in the interval dialog, take the field
  Esc                   in the menu, end the work; in the file list, on the
                        graph and in the F1 legend, go back
  digits, Backspace     the interval fields hold one digit before the point and
                        four after it: type 0, 628 and 001 for 0 to 6.28 by 0.01
  F1                    once your own function's screen has been used: a legend
                        of the Greek-letter notation, from anywhere
  F12                   save a PNG of the screen as stabcrit-NNNN.png in the
                        working directory
  Ctrl+C                end the program at once, leaving the work files

Exit status:
  0                     the work ended (menu item or Esc, or Ctrl+C)
  1                     a run-time error ("Error N at pgm-ctr: ...", and on
                        stderr what failed), or the terminal went away
  2                     a wrong command line, or no usable terminal
  3                     the key script of STABCRIT_KEYS ran out

Files:
In the working directory (the current directory):
  DAT                   the working function file: its first line is the
                        current function; kept at the end of the work
  *.DAT                 saved function files: the first line is the function,
                        the rest is copied along unchanged
  work1.bas, work.bas   the work program for your own function: its head, and
                        the head followed by bucl2.bas (deleted at the end)
  data                  the values kestrol computed (deleted at the end)
The working directory may hold files other people sent. The program's own
files there are always written anew: a link under such a name is replaced,
never written through. A save onto a name you type follows a link only to a
file in the working directory. A function file, DAT or data that is a FIFO, a
device or a socket, or a function file larger than 64 KB, is not read: a
window says why.
In )" + data +
         R"(:
  bucl2.bas             the fixed search loop of the work program (a bucl2.bas
                        in the working directory is never used)
  *.DAT                 sample function files; copy them into a directory of
                        your own and start stabcrit there

Environment:
  STABCRIT_KEYS=FILE    run without a terminal, the keys read from FILE: words
                        separated by blanks, <Enter> <Esc> <Up> <Down> <Left>
                        <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del> <Bksp>
                        <Tab> <Space> <F1>..<F12> <CtrlBreak> for keys, any
                        other word typed as it stands ("<Down><Enter>" is typed,
                        not pressed); when the keys run out, exit status 3
  STABCRIT_SCREENS=DIR  with STABCRIT_KEYS: every screen as DIR/NNNN.txt, .attr
                        and .png
  STABCRIT_GRAPHICS=sixel|kitty|mosaic
                        how graphs are drawn; by default as the terminal
                        answers (pixels with sixel or kitty, else block
                        characters)
  STABCRIT_DATA_DIR=DIR
                        an absolute directory searched for bucl2.bas before
                        )" +
         data + R"(; a relative one is
                        passed over
  STABCRIT_PROGRAM_DIR=DIR
                        an absolute directory searched first for doscmd,
                        kestrol2 and kestrol, where scripts and tests put
                        stand-ins; no program is ever taken from the working
                        directory
  COMSPEC               the command processor that runs the editor, the work
                        program and the erase commands: an absolute path, or a
                        name looked up as below (default, also when set but
                        empty: doscmd)
  PATH                  searched for those programs after STABCRIT_PROGRAM_DIR,
                        stabcrit's own directory and the installed one; only
                        its absolute directories count (see doscmd --help)
  TERM, COLORTERM       the terminal's kind and whether it takes 24-bit colour
  LC_ALL, LC_CTYPE, LANG
                        the locale, whose character set the terminal is taken
                        to speak: UTF-8, or a single-byte set such as KOI8-R,
                        CP1251, ISO-8859-5 or CP866 (frames the set lacks are
                        drawn with + - | =); C and POSIX mean UTF-8
  TMUX, TERM_PROGRAM, KITTY_WINDOW_ID
                        hints at what graphics the terminal can show
)";
}

}  // namespace stabcrit::app
