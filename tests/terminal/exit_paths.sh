#!/usr/bin/env bash
# Every way out of stabcrit, in tmux as a user meets it: the normal end, the
# run-time error report, Ctrl+C taken as Ctrl+Break, SIGTERM and SIGHUP (in the
# menu, on the evaluation screen and while a child program runs), a child that
# fails; keys and a resize while a child waits for a line. After each the
# terminal must be as the shell had it: the settings of `stty -g` (echo, line
# mode) the same, the cursor visible, keypad and alternate screen off, the
# shell's next line in its own colours, and the last screen still readable; a
# child program must not outlive the program. Then a terminal smaller than
# 80 x 25 and one resized while the graph is shown.
#
# Every other signal that ends the program (SIGQUIT, SIGUSR1, SIGSEGV, ...) in
# the menu, and to the editor run by hand and by the program, is a section of
# its own, run as a test of its own beside the rest:
#
#   exit_paths.sh STABCRIT_PROGRAM fatal-signals
#
# run_tmux_test.sh tests the terminal display itself with its demo program;
# this one takes the same pane helpers to the whole program.
#
#   exit_paths.sh STABCRIT_PROGRAM [fatal-signals]
#
# Exits 77 (skipped) when tmux is not installed.
set -u

: "${1:?usage: exit_paths.sh STABCRIT_PROGRAM}"
source "$(dirname "$0")/tmux_pane.sh" exits
need_program "$1"
need_tmux "the exit paths"
cleanup_more() { [ -f "$work/child.pid" ] && kill -KILL "$(cat "$work/child.pid")" 2>/dev/null; }

# A fresh pane of 100 x 30 with a plain shell in the scratch directory, which
# is also the program's working directory; the stand-in child programs a
# section puts in the companion directory are found before the real ones.
programs=$work/programs
mkdir -p "$programs"
new_pane() {
  rm -f "$programs"/* "$work"/DAT "$work"/child.pid "$work"/*.stty
  open_pane "${2:-100}" "${3:-30}" \
    "ulimit -c 0; env -i HOME=$work PATH=$PATH LANG=C.UTF-8 TERM=tmux-256color STABCRIT_PROGRAM_DIR=$programs $1 PS1='$ ' bash --norc --noprofile"
}
# A stand-in child program in the companion directory.
stand_in() {
  printf '#!/bin/sh\n%s\n' "$2" >"$programs/$1"
  chmod +x "$programs/$1"
}
# A child that says so, notes its process id and runs until it is stopped.
slow_child='echo "the child runs"; echo $$ > child.pid; exec sleep 60'

# Starts stabcrit from the pane's shell; the shell notes the terminal's
# settings before and after, and the exit status.
launch() {
  keys "clear; stty -g > before.stty; sh -c 'echo \$\$ > program.pid; exec $program'; echo \"exit=\$?\"; stty -g > after.stty" Enter
}
start_program() {
  launch
  wait_for "МЕНЮ Функция" || echo "note: the Function menu did not appear"
}
program_pid() { cat "$work/program.pid"; }

# The shell prints the status, then notes the settings after the program.
ended_with() { wait_for "exit=$1" && wait_for_file "$work/after.stty"; }
# The shell's line after the program carries no colour of the program's.
shell_line_plain() { pane -e | grep -F "exit=" | tail -1 | grep -qvP '\e\[[0-9;]*[1-9][0-9;]*m'; }
terminal_given_back() {
  cmp -s "$work/before.stty" "$work/after.stty" && [ "$(flag cursor_flag)" = 1 ] &&
    [ "$(flag keypad_cursor_flag)" = 0 ] && [ "$(flag keypad_flag)" = 0 ] && [ "$(flag alternate_on)" = 0 ]
}
# Ended: no such process, or one that only waits to be reaped (an orphan's
# new parent may take its time).
child_ended() { ! ps -o stat= -p "$(cat "$work/child.pid")" 2>/dev/null | grep -qv Z; }
child_gone() {
  local tries=0
  [ -f "$work/child.pid" ] || return 1
  until child_ended; do
    tries=$((tries + 1))
    [ "$tries" -gt 50 ] && return 1
    sleep 0.1
  done
}
# ends_cleanly STATUS LAST_SCREEN_TEXT: the checks every way out shares.
ends_cleanly() {
  check "the program ends with status $1" ended_with "$1"
  check "echo, line mode and the rest of stty are as before; cursor visible; keypad and alternate screen off" \
    terminal_given_back
  check "the shell's next line is in the terminal's own colours" shell_line_plain
  check "the last screen is still readable" shows "$2"
}

# The Function menu: the bar starts on item 6; Up five times is item 1.
to_first_example() { keys Up Up Up Up Up Enter; }
# The interval dialog with its defaults, 0 to 6.28 by 0.01: each Enter once
# its field is open.
accept_interval() {
  wait_for "[ X min = ? ]" && keys Enter && wait_for "[ X max = ? ]" && keys Enter && wait_for "[ ШАГ = ? ]" &&
    keys Enter
}

# --- signals that end the program ----------------------------------------------------

signal_status() { echo $((128 + $(kill -l "$1"))); }
# Waits until the pane's foreground program is COMMAND (10 s at most).
wait_for_command() {
  local tries=0
  until [ "$(flag pane_current_command)" = "$1" ]; do
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && return 1
    sleep 0.1
  done
}
# Starts PROGRAM ARGS... as launch does, but from a plain sh, which (unlike
# the pane's interactive shell) puts back no terminal settings after a program
# a signal ended: the settings are noted as the program left them, and cat
# then reads with them.
launch_unrescued() {
  cat >"$work/unrescued.sh" <<'SCRIPT'
stty -g > before.stty
sh -c 'echo $$ > program.pid; exec "$@"' sh "$@"
echo "exit=$?"
stty -g > after.stty
exec cat
SCRIPT
  keys "clear; sh unrescued.sh $*" Enter
}
# A line typed to that cat comes back twice, as the terminal echoes it and as
# cat prints it, only in line mode with echo; then Ctrl+D ends cat.
typed_line_echoes() {
  local line="typed back in line mode $1" tries=0
  wait_for_command cat || return 1
  keys "$line" Enter
  until [ "$(pane | grep -cxF -- "$line")" -ge 2 ]; do
    tries=$((tries + 1))
    [ "$tries" -gt 30 ] && return 1
    sleep 0.1
  done
  keys C-d
  wait_for_command bash
}
editor=$(dirname "$program")/kestrol2
# The process a process started (the only one).
child_of() { ps -o pid= --ppid "$1" | tr -d ' '; }

fatal_signal_paths() {
  for signal in QUIT USR1 USR2 ABRT SEGV ALRM; do
    echo "== SIG$signal in the menu"
    new_pane ""
    launch_unrescued "$program"
    check "the Function menu is shown" wait_for "МЕНЮ Функция"
    kill -"$signal" "$(program_pid)"
    ends_cleanly "$(signal_status "$signal")" "МЕНЮ Функция"
    check "a line typed afterwards echoes" typed_line_echoes "$signal"
  done

  for signal in USR1 QUIT; do
    echo "== SIG$signal to the editor run by hand"
    new_pane ""
    printf 'F1(x)\r\n' >"$work/DAT"
    launch_unrescued "$editor" DAT.
    check "the editor runs" wait_for "Функция устойчивости"
    kill -"$signal" "$(program_pid)"
    check "the editor ends with the status of SIG$signal" ended_with "$(signal_status "$signal")"
    check "echo, line mode and the rest of stty are as before; cursor visible; keypad and alternate screen off" \
      terminal_given_back
    check "a line typed afterwards echoes" typed_line_echoes "$signal"
  done

  echo "== SIGUSR1 to the editor the program runs"
  new_pane ""
  printf 'F1(x)\r\n' >"$work/DAT"
  start_program
  keys Enter  # item 6: the help page
  check "the help page is shown" wait_for "НАЖМИТЕ ЛЮБУЮ КЛАВИШУ"
  keys Enter  # the shipped editor starts
  check "the editor runs" wait_for "Функция устойчивости"
  kill -USR1 "$(child_of "$(child_of "$(program_pid)")")"  # stabcrit, doscmd, kestrol2
  check "the program goes on to the interval dialog" wait_for "Вводим интервал"
  accept_interval
  check "and to the graph" wait_for "[ Выход - Esc ]"
  keys Escape
  check "Esc returns to the menu" wait_for "МЕНЮ Функция"
  keys Escape
  ends_cleanly 0 "МЕНЮ Функция"
}

if [ "${2:-}" = fatal-signals ]; then
  fatal_signal_paths
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
fi

echo "== normal end"
new_pane ""
start_program
keys Escape
ends_cleanly 0 "File not found"

echo "== run-time error report"
new_pane "COMSPEC=/nonexistent/command.com"
start_program
keys Escape  # the end of work cannot start its erase commands
check "the error report is shown" wait_for "Error 53  at pgm-ctr:"
ends_cleanly 1 "Error 53  at pgm-ctr:"
check "what failed is said below the screen" shows "cannot start /nonexistent/command.com"

echo "== Ctrl+C in the menu, as Ctrl+Break"
new_pane ""
start_program
keys C-c
ends_cleanly 0 "МЕНЮ Функция"

for signal in TERM HUP; do
  echo "== SIGTERM/SIGHUP: SIG$signal in the menu"
  new_pane ""
  start_program
  kill -"$signal" "$(program_pid)"
  ends_cleanly 1 "МЕНЮ Функция"

  echo "== SIG$signal on the evaluation screen"
  new_pane ""
  start_program
  to_first_example
  check "the interval dialog opens" wait_for "Вводим интервал"
  accept_interval
  check "the evaluation screen is shown" wait_for "РАСЧЕТ  ЗАВЕРШЕН"
  kill -"$signal" "$(program_pid)"
  ends_cleanly 1 "РАСЧЕТ  ЗАВЕРШЕН"

  echo "== SIG$signal while a child program runs"
  new_pane ""
  printf 'F1(x)\r\n' >"$work/DAT"
  stand_in kestrol2 "$slow_child"
  start_program
  keys Enter  # item 6: the help page
  check "the help page is shown" wait_for "НАЖМИТЕ ЛЮБУЮ КЛАВИШУ"
  keys Enter  # the editor starts
  check "the child program runs" wait_for "the child runs"
  kill -"$signal" "$(program_pid)"
  ends_cleanly 1 "the child runs"
  check "the child program ended with it" child_gone
done

# After a child program: the interval dialog with its defaults, the graph, Esc
# back to the menu and Esc to the end of work.
on_to_the_graph_and_the_end() {
  check "and the program goes on to the interval dialog" wait_for "Вводим интервал"
  accept_interval
  check "and to the graph" wait_for "[ Выход - Esc ]"
  keys Escape
  wait_for "МЕНЮ Функция"
  keys Escape
  ends_cleanly 0 "МЕНЮ Функция"
}

echo "== Ctrl+C while a child program runs goes to the child"
new_pane ""
printf 'F1(x)\r\n' >"$work/DAT"
stand_in kestrol2 "$slow_child"
start_program
keys Enter
wait_for "НАЖМИТЕ ЛЮБУЮ КЛАВИШУ"
keys Enter
wait_for "the child runs"
keys C-c
check "the child program is interrupted" child_gone
on_to_the_graph_and_the_end

echo "== keys and a resize reach the program while a child program waits for a line"
new_pane ""
printf 'F1(x)\r\n' >"$work/DAT"
stand_in kestrol2 'echo "the child waits for a line"; read line; echo "the child read $line"; sleep 1'
start_program
keys Enter
wait_for "НАЖМИТЕ ЛЮБУЮ КЛАВИШУ"
keys Enter
check "the child program waits" wait_for "the child waits for a line"
resize 60 20
check "made small, the program says so" wait_for "Terminal too small: need 80 x 25, now 60 x 20."
resize 100 30
check "resized back, the child's screen returns" wait_for "the child waits for a line"
keys "typed" Enter
check "the typed line reaches the child" wait_for "the child read typed"
on_to_the_graph_and_the_end

echo "== a failing child: the work program killed by a signal"
new_pane ""
printf 'F1(x)\r\n' >"$work/DAT"
stand_in kestrol2 "exit 0"
stand_in kestrol 'kill -SEGV $$'
start_program
keys Enter
wait_for "НАЖМИТЕ ЛЮБУЮ КЛАВИШУ"
keys Enter
check "the interval dialog opens" wait_for "Вводим интервал"
accept_interval
check "the program goes on to the graph" wait_for "[ Выход - Esc ]"
keys Escape
check "Esc returns to the menu" wait_for "МЕНЮ Функция"
keys Escape
ends_cleanly 0 "File not found"

echo "== a terminal smaller than 80 x 25"
new_pane "" 70 20
launch
check "the program says the terminal is too small" wait_for "Terminal too small: need 80 x 25, now 70 x 20."
resize 100 30
check "resized, the menu is shown" wait_for "МЕНЮ Функция"
keys Escape
ends_cleanly 0 "File not found"

echo "== resized while the graph is shown"
new_pane ""
printf 'F1(x)\r\n' >"$work/DAT"
stand_in kestrol2 "exit 0"
start_program
keys Enter
wait_for "НАЖМИТЕ ЛЮБУЮ КЛАВИШУ"
keys Enter
wait_for "Вводим интервал"
accept_interval
check "the graph is shown" wait_for "[ Выход - Esc ]"
check "with its brackets" shows "3.140"
resize 60 20
check "made small, the program says so" wait_for "Terminal too small: need 80 x 25, now 60 x 20."
resize 100 30
check "resized back, the graph returns" wait_for "[ Выход - Esc ]"
check "with its brackets" shows "3.140"
check "and its frame" shows "█▀▀▀▀▀▀▀▀▀▀"
keys Escape
check "Esc returns to the menu" wait_for "МЕНЮ Функция"
keys Escape
ends_cleanly 0 "МЕНЮ Функция"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
