#!/usr/bin/env bash
# The terminal test: runs the terminal display in tmux as a user would (a
# shell in a pane, the program started from it), types keys, reads the pane
# back and checks the Russian text, the colours, the graphics mosaic, the
# too-small message, the screenshot key and that after every way out the
# terminal works as before with the last screen still readable.
#
#   run_tmux_test.sh DEMO_PROGRAM [STABCRIT_PROGRAM]
#
# Exits 77 (skipped) when tmux is not installed.
set -u

demo=${1:?usage: run_tmux_test.sh DEMO_PROGRAM [STABCRIT_PROGRAM]}
program=${2:-}

source "$(dirname "$0")/tmux_pane.sh" tmux
need_tmux "the terminal display"

pane_line() { pane | sed -n "${1}p"; }
pane_colours_line() { pane -e | sed -n "${1}p"; }
typed() { "${tmux_cmd[@]}" send-keys -t test -l "$1"; }
line_shows() { pane_line "$1" | grep -qF -- "$2"; }
colours_show() { pane_colours_line "$1" | grep -qP -- "$2"; }
same_file() { cmp -s "$1" "$2"; }
is_png() { [ -f "$1" ] && [ "$(head -c 4 "$1" | tail -c 3)" = "PNG" ]; }

# A fresh pane of 100 x 30 with a plain shell in the scratch directory.
new_pane() {
  rm -f "$work"/*.stty
  open_pane 100 30 "env -i HOME=$work PATH=$PATH LANG=C.UTF-8 TERM=tmux-256color $* PS1='$ ' bash --norc --noprofile"
}

# Starts PROGRAM from the pane's shell; the shell notes the terminal's
# settings before and after, and the exit status.
start_program() {
  keys "clear; stty -g > before.stty; sh -c 'echo \$\$ > program.pid; exec $1'; echo \"exit=\$?\"; stty -g > after.stty" Enter
}

# The shell prints the status, then notes the settings after the program.
ended_with() { wait_for "exit=$1" && wait_for_file "$work/after.stty"; }
terminal_given_back() {
  same_file "$work/before.stty" "$work/after.stty" && [ "$(flag cursor_flag)" = 1 ] &&
    [ "$(flag keypad_cursor_flag)" = 0 ] && [ "$(flag keypad_flag)" = 0 ] && [ "$(flag alternate_on)" = 0 ]
}

echo "== text screen, keys, colours, screenshot, resize, graphics, Esc"
new_pane
start_program "$demo"
check "the demo shows its Russian text" wait_for "Проверка терминала: Критический параметр"
check "the screen is drawn on the normal screen, not the alternate one" [ "$(flag alternate_on)" = 0 ]
check "yellow on blue is sent as ANSI colours 93 and 44" colours_show 1 '\e\[93m\e\[44mПроверка|\e\[93;44mПроверка'
check "white on red stands on row 3" colours_show 3 '\e\[97m\e\[41mБелый|\e\[97;41mБелый'
check "blinking text is sent with SGR 5" colours_show 3 '\e\[5m[^ ]*Мигает'
check "the border around the 80 x 25 screen is brown" colours_show 2 '\e\[(37m\e\[)?43m *$'
check "box drawing, shades and VGA symbols come through" line_shows 5 "╔══════╗ ░▒▓█ ☺♥"
check "row 25 is the last row of the screen" line_shows 25 "Строка 25"

keys Up; keys F1; keys Enter; keys BSpace; keys Tab; keys Home; keys DC; keys F11; keys C-Left
typed "жЯ"
check "keys arrive as PC keystrokes" wait_for "Клавиши: [0/72][0/59][13][8][9][0/71][0/83][0/133][0/115][166][159]"
keys KP8 KP2 KP+ KP- KP0 KP. KP* KP/ KPEnter
check "the keypad gives its digits and signs, as with Num Lock on" wait_for "[56][50][43][45][48][46][42][47][13]"

# The display writes the screenshot as it reads F12, before the Up after it
# reaches the program; the Up shows right after the last key, not after F12.
keys F12 Up
check "F12 is not passed to the program" wait_for "[47][13][0/72]"
check "F12 saves a PNG screenshot under the first free name" is_png "$work/stabcrit-0001.png"
keys F12 Up
check "the second F12 is not passed either" wait_for "[13][0/72][0/72]"
check "a second F12 takes the next number" is_png "$work/stabcrit-0002.png"
# An archive unpacked here may hold a link under the name of F12's temporary:
# the screenshot goes to a file of its own and what the link points to stays.
outside=$(mktemp -d "${TMPDIR:-/tmp}/stabcrit-outside.XXXXXX")
echo "not a picture" >"$outside/target"
ln -s "$outside/target" "$work/stabcrit-0003.png.tmp"
keys F12 Up
check "the third F12 is not passed either" wait_for "[0/72][0/72][0/72]"
check "F12 with a link planted as its temporary still saves the screenshot" is_png "$work/stabcrit-0003.png"
check "and the file the link points to is unchanged" grep -qx "not a picture" "$outside/target"
check "and nothing else was put beside it" [ "$(ls "$outside")" = target ]
check "the planted link stays as it was" [ "$(readlink "$work/stabcrit-0003.png.tmp")" = "$outside/target" ]
rm -rf "$outside"

"${tmux_cmd[@]}" resize-window -t test -x 70 -y 20
check "a small terminal gets the Russian message" wait_for "Окно терминала мало: нужно 80 x 25, сейчас 70 x 20."
check "and the English one" shows "Terminal too small: need 80 x 25, now 70 x 20."
"${tmux_cmd[@]}" resize-window -t test -x 100 -y 30
check "resized back, the screen returns" wait_for "Проверка терминала"
check "and the message is gone" wait_gone "Terminal too small"

keys g
check "the graphics screen shows its printed text in cells" wait_for "График: нажмите клавишу"
check "the graphics screen is a mosaic of blocks inside tmux" line_shows 4 "█▀▀▀▀▀▀▀▀▀▀"
check "the frame's sides are half blocks" line_shows 10 "▐"
check "the graphics screen hides the cursor" [ "$(flag cursor_flag)" = 0 ]
keys x
check "back in text mode the text screen is repainted" wait_for "Проверка терминала"
check "and nothing of the mosaic is left" wait_gone "▀▀▀▀▀▀▀▀▀▀"

keys Escape
check "Esc ends the demo normally" ended_with 0
check "the terminal's settings, cursor and keypad are as before" terminal_given_back
check "the last screen is still readable" shows "Нажмите клавиши; g - график"
check "the shell goes on below the 25th row" line_shows 26 "exit=0"

echo "== 24-bit colour"
new_pane COLORTERM=truecolor
start_program "$demo"
check "the demo starts" wait_for "Проверка терминала"
check "a terminal with 24-bit colour gets the exact CGA colours" \
  colours_show 1 '38;2;255;255;85.*48;2;0;0;170|48;2;0;0;170.*38;2;255;255;85'
keys Escape
check "Esc ends the demo" ended_with 0
check "the terminal is given back" terminal_given_back

echo "== Ctrl+C"
new_pane
start_program "$demo"
check "the demo starts" wait_for "Проверка терминала"
keys C-c
check "Ctrl+C ends the program like Ctrl+Break" ended_with 0
check "the terminal is given back" terminal_given_back
check "the last screen is left" shows "Проверка терминала"

echo "== SIGTERM"
new_pane
start_program "$demo"
check "the demo starts" wait_for "Проверка терминала"
kill -TERM "$(cat "$work/program.pid")"
check "SIGTERM ends the program" ended_with 1
check "the terminal is given back" terminal_given_back
check "the last screen is left" shows "Проверка терминала"

echo "== SIGHUP"
new_pane
start_program "$demo"
check "the demo starts" wait_for "Проверка терминала"
kill -HUP "$(cat "$work/program.pid")"
check "SIGHUP ends the program" ended_with 1
check "the terminal is given back" terminal_given_back

echo "== run-time error report"
new_pane
start_program "$demo"
check "the demo starts" wait_for "Проверка терминала"
keys e
check "the error report is shown" wait_for "Error 53  at pgm-ctr:"
check "the program ends after the report" ended_with 1
check "the terminal is given back" terminal_given_back

if [ -n "$program" ] && [ -x "$program" ]; then
  echo "== stabcrit"
  new_pane
  start_program "$program"
  check "stabcrit shows the Function menu" wait_for "МЕНЮ Функция"
  # The bar is blue on light grey inside the menu's frame.
  bar_on() { pane -e | grep -qP -- "║\e\[34m\e\[47m +$1"; }
  check "the bar starts on item 6" eventually bar_on "В А Ш А"
  keys KP2
  check "keypad 2 moves the bar down" eventually bar_on "ЧИТАТЬ ИЗ ФАЙЛА"
  keys KP8
  check "keypad 8 moves it up" eventually bar_on "В А Ш А"
  keys KP+ KP+
  check "keypad plus moves it down" eventually bar_on "ЗАПИСАТЬ В ФАЙЛ"
  keys KP-
  check "keypad minus moves it up" eventually bar_on "ЧИТАТЬ ИЗ ФАЙЛА"
  keys Escape
  check "Esc ends the work" ended_with 0
  check "the terminal is given back" terminal_given_back
else
  echo "note: stabcrit is not built; only the demo was run"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
