#!/usr/bin/env bash
# A terminal that speaks KOI8-R, as a user of one has it: the program runs
# with a KOI8-R locale behind luit (xterm's converter between a terminal's
# character set and UTF-8) in a tmux pane. The Russian text and the frames
# must come through, the characters KOI8-R lacks as look-alikes, and Russian
# letters typed there must reach the program as their code page 866 codes.
#
#   charset_terminals.sh DEMO_PROGRAM [STABCRIT_PROGRAM]
#
# Exits 77 (skipped) when tmux, luit or localedef (with the ru_RU locale
# source) is missing.
set -u

demo=${1:?usage: charset_terminals.sh DEMO_PROGRAM [STABCRIT_PROGRAM]}
program=${2:-}
# The programs start in the pane's own directory.
demo=$(realpath -- "$demo")
[ -n "$program" ] && program=$(realpath -- "$program")

for tool in tmux luit localedef; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed, so a KOI8-R terminal cannot be tried (scripts/install-dependencies)"
    exit 77
  fi
done

source "$(dirname "$0")/tmux_pane.sh" charset

# The KOI8-R locale, made here: systems rarely have it generated. localedef
# may warn and still make it; what counts is that the locale works.
mkdir -p "$work/locales"
localedef -i ru_RU -f KOI8-R "$work/locales/ru_RU.KOI8-R" >"$work/localedef.log" 2>&1
if [ "$(LOCPATH="$work/locales" LC_ALL=ru_RU.KOI8-R locale charmap 2>/dev/null)" != KOI8-R ]; then
  echo "SKIP: localedef cannot make ru_RU.KOI8-R: $(head -1 "$work/localedef.log")"
  exit 77
fi

# A pane whose terminal speaks KOI8-R: a shell in the KOI8-R locale behind
# luit, and PROGRAM started from it by a plain sh, which notes the terminal's
# settings before and after and puts none back itself (the pane's shell would
# after a signal), and prints the exit status.
cat >"$work/launch.sh" <<'SCRIPT'
stty -g > before.stty
sh -c 'echo $$ > program.pid; exec "$@"' sh "$@"
echo "exit=$?"
stty -g > after.stty
SCRIPT
koi8_pane() {
  rm -f "$work"/*.stty
  open_pane 100 30 "ulimit -c 0; env -i HOME=$work PATH=$PATH LANG=C.UTF-8 TERM=tmux-256color luit -encoding KOI8-R -- \
    env LOCPATH=$work/locales LANG=ru_RU.KOI8-R PS1='$ ' bash --norc --noprofile"
  keys "clear; sh launch.sh $1" Enter
}
ended_with() { wait_for "exit=$1" && wait_for_file "$work/after.stty"; }
terminal_given_back() {
  cmp -s "$work/before.stty" "$work/after.stty" && [ "$(flag cursor_flag)" = 1 ] &&
    [ "$(flag keypad_cursor_flag)" = 0 ] && [ "$(flag keypad_flag)" = 0 ]
}
typed() { "${tmux_cmd[@]}" send-keys -t test -l "$1"; }

echo "== the terminal display in a KOI8-R terminal"
koi8_pane "$demo"
check "the Russian text comes through" wait_for "Проверка терминала: Критический параметр"
check "frames and shades are KOI8-R's own" shows "╔══════╗ ░▒▓█"
check "the VGA symbols KOI8-R lacks come as question marks" shows "░▒▓█ ??"
typed "жЯ"
check "Russian letters typed in KOI8-R arrive as their CP866 codes" wait_for "Клавиши: [166][159]"
keys Escape
check "Esc ends the demo" ended_with 0
check "the terminal is given back" terminal_given_back

if [ -n "$program" ] && [ -x "$program" ]; then
  echo "== stabcrit in a KOI8-R terminal"
  koi8_pane "$program"
  check "the Function menu shows in its frame" wait_for "╔═════════════════════════[ МЕНЮ Функция ]"
  check "its items are readable" shows "В А Ш А  Ф У Н К Ц И Я"
  keys Escape
  check "Esc ends the work" ended_with 0
  check "the terminal is given back" terminal_given_back

  echo "== SIGQUIT to stabcrit in a KOI8-R terminal"
  koi8_pane "$program"
  check "the Function menu is shown" wait_for "МЕНЮ Функция"
  kill -QUIT "$(cat "$work/program.pid")"
  check "SIGQUIT ends the program by its own status" ended_with $((128 + $(kill -l QUIT)))
  check "the bytes prepared for a fatal signal give the terminal back" terminal_given_back
  check "the last screen is still readable" shows "В А Ш А  Ф У Н К Ц И Я"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
