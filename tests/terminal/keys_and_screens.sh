#!/usr/bin/env bash
# What a user meets first at the keyboard of stabcrit, in tmux: the keypad of
# terminals whose descriptions name its codes otherwise (vt100, vt102, mlterm,
# PuTTY) typing the digits it shows, Esc typed together with the next key
# taken as two keys, the progress window's first text reaching the terminal,
# and keys pressed while the terminal is too small waiting for it to be large
# enough again instead of acting on the hidden screen.
#
#   keys_and_screens.sh STABCRIT_PROGRAM
#
# Exits 77 (skipped) when tmux is not installed.
set -u

: "${1:?usage: keys_and_screens.sh STABCRIT_PROGRAM}"
source "$(dirname "$0")/tmux_pane.sh" keys
need_program "$1"
need_tmux "the keys"

# A fresh pane of 100 x 30 with a plain shell in the scratch directory, the
# program's working directory, for the terminal type TERM.
new_pane() {  # new_pane TERM
  rm -f "$work"/DAT "$work"/output.log
  open_pane 100 30 "env -i HOME=$work PATH=$PATH LANG=C.UTF-8 TERM=$1 PS1='$ ' bash --norc --noprofile"
}
start_program() {
  keys "clear; $program; echo \"exit=\$?\"" Enter
  wait_for "МЕНЮ Функция" || echo "note: the Function menu did not appear"
}
ended_with() { wait_for "exit=$1"; }
still_running() { ! shows "exit="; }

# The menu bar is blue on light grey inside the menu's frame.
bar_on() { pane -e | grep -qP -- "║\e\[34m(;47m|\e\[47m) +$1"; }
# Item 1, the first example, from the bar on item 6.
to_first_example() { keys Up Up Up Up Up Enter; }
# The first field of the interval dialog holds TEXT.
first_field_shows() { pane | grep -qP -- "║  \Q$1\E +║"; }

for term in vt100 vt102 mlterm putty; do
  if ! infocmp "$term" >/dev/null 2>&1; then
    echo "note: terminfo has no $term (the package ncurses-term); passed over"
    continue
  fi
  echo "== the keypad with TERM=$term"
  new_pane "$term"
  start_program
  check "$term: the bar starts on item 6" eventually bar_on "В А Ш А"
  keys KP2
  check "$term: keypad 2 moves the bar down" eventually bar_on "ЧИТАТЬ ИЗ ФАЙЛА"
  keys KP8
  check "$term: keypad 8 moves it up" eventually bar_on "В А Ш А"
  to_first_example
  check "$term: the interval dialog opens" wait_for "[ X min = ? ]"
  keys KP1 KP2 KP3
  check "$term: keypad 1, 2, 3 type 1.23 into the field" eventually first_field_shows "1.23"
done

echo "== Esc typed together with the next key"
new_pane tmux-256color
# Everything the program sends to the terminal, as it arrives.
"${tmux_cmd[@]}" pipe-pane -t test -o "cat >> '$work/output.log'"
start_program
to_first_example
wait_for "[ X min = ? ]"
keys 0 Enter
wait_for "[ X max = ? ]"
keys 6 2 8 Enter
wait_for "[ ШАГ = ? ]"
keys 0 0 1 Enter
check "the sampling ends" wait_for "Нажмете клавишу - увидите График Вашей функции"
# The sampling is over within a frame or two: the first text of its window
# must have been sent all the same, before the work started.
check "the progress window's 'Идет расчет' reached the terminal" grep -qF "Идет расчет" "$work/output.log"
keys x
check "the graph is shown" wait_for "[ Выход - Esc ]"
# send-keys writes both keys at once: the program reads them in one burst.
keys Escape Down
check "Esc and Down at once on the graph: Esc leaves the graph" wait_for "МЕНЮ Функция"
check "and the Down typed with it is taken by the graph's wait for Esc" eventually bar_on "\(F2\(x\) \+ 1\.5\)"
keys Escape Enter
check "Esc and Enter at once at the menu: Esc ends the work" ended_with 0

echo "== keys while the terminal is too small"
new_pane tmux-256color
start_program
resize 70 20
check "made small, the program says so" wait_for "Terminal too small: need 80 x 25, now 70 x 20."
keys Escape
sleep 0.5
check "Esc while the menu is hidden does not end the work" still_running
resize 100 30
check "resized back, the menu returns" wait_for "МЕНЮ Функция"
sleep 0.5
check "and the program is still at the menu" still_running
check "with the bar where it was" eventually bar_on "В А Ш А"
keys Escape
check "Esc now ends the work" ended_with 0

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
