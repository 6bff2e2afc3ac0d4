#!/usr/bin/env bash
# kestrol's screen in tmux, as the command processor's terminal or a user's
# has it: a work program that prints far more than the screen holds (a
# warning at every sample point) leaves the screen as if every line had been
# written: the last ones in order, in the colours the program set, and the
# shell's next line after them.
#
#   kestrol_screen.sh KESTROL_PROGRAM
#
# Exits 77 (skipped) when tmux is not installed.
set -u

: "${1:?usage: kestrol_screen.sh KESTROL_PROGRAM}"
source "$(dirname "$0")/tmux_pane.sh" kestrol
need_program "$1"
need_tmux "kestrol's screen"

# A pane of 80 x 25 with a plain shell in the scratch directory.
new_pane() {
  open_pane 80 25 "env -i HOME=$work PATH=$PATH LANG=C.UTF-8 TERM=tmux-256color PS1='$ ' bash --norc --noprofile"
}
# The command line as typed does not show "exit=" ("ex""it="), so only the
# line the shell prints after kestrol ends is waited for.
run_work() {
  keys "clear; $program work.bas; echo \"ex\"\"it=\$?\"" Enter
  wait_for "exit=" || echo "note: kestrol did not end"
}

# The pane's lines above the shell's "exit=" line, without blank ones.
lines_before_exit() { pane | sed '/exit=/,$d' | sed '/^$/d'; }

echo "== 20,000 numbered lines"
new_pane
printf '10 FOR I=1 TO 20000: PRINT I: NEXT\r\n20 PRINT "done";\r\n' >"$work/work.bas"
run_work
expected_tail() { seq 19979 20000 | sed 's/^/ /'; echo "done"; }  # the pane drops trailing blanks
check "the screen shows the last lines in order, then the shell" \
  diff <(lines_before_exit | tail -23) <(expected_tail)

echo "== a warning at every one of 100,000 sample points, in colour"
new_pane
printf '%s\r\n' '10 COLOR 14,1' '20 FOR I=1 TO 100000: X=1/(I-I): NEXT' '30 PRINT "last";' >"$work/work.bas"
run_work
check "the warnings fill the screen" [ "$(lines_before_exit | grep -c '^Division by zero')" -ge 20 ]
check "the program's last text follows them" shows "last"
# Light yellow on blue (CGA 14 on 1, ANSI 93 on 44) is still in force for the
# warnings and the text after them: the colour change before them was not
# dropped. (The pane notes a colour where it changes, not on every line.)
in_colour_to_the_end() {
  pane -e | tr -d '\n' |
    grep -qP '(\e\[[0-9;]*93[0-9;]*m(\e\[[0-9;]*44[0-9;]*m)?|\e\[[0-9;]*44[0-9;]*m\e\[[0-9;]*93[0-9;]*m)[^\e]*Division by zero[^\e]*last'
}
check "the warnings and the text after them keep the colour set before them" in_colour_to_the_end
check "kestrol ends normally" shows "exit=0"

echo "passed: $passed, failed: $failed"
[ "$failed" -eq 0 ]
