# The pane helpers of the tmux tests, sourced by each test script: a private
# tmux server in a scratch directory, checks that count and report, and waits
# on what the pane shows.
#
#   source tmux_pane.sh NAME    # sets $work and tmux_cmd; cleans up on exit
#   need_program "$1"           # sets $program, or ends the script with 2
#   need_tmux "the keys"        # or ends the script with 77 (skipped)
#
# A script may define cleanup_more() to stop what it started itself.

export LC_ALL=C.UTF-8
unset TMUX  # the test's own tmux server, even when run from inside tmux
work=$(mktemp -d "${TMPDIR:-/tmp}/stabcrit-$1.XXXXXX")
tmux_cmd=(tmux -u -S "$work/tmux.sock" -f /dev/null)
cleanup() {
  declare -F cleanup_more >/dev/null && cleanup_more
  "${tmux_cmd[@]}" kill-server >/dev/null 2>&1
  # The server and the programs it ran may still be leaving files as they go.
  local tries=0
  until rm -rf "$work" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && break
    sleep 0.05
  done
}
trap cleanup EXIT

# The program under test in $program, by its absolute path (it starts from
# the pane's shell in another directory); the script ends with 2 when
# PROGRAM is not an executable program.
need_program() {  # need_program PROGRAM
  program=$(realpath -- "$1") && [ -x "$program" ] && return
  echo "$(basename "$0"): $1 is not an executable program"
  exit 2
}
# The script ends with 77 (skipped) when tmux is not installed.
need_tmux() {  # need_tmux WHAT_IT_TESTS
  command -v tmux >/dev/null 2>&1 && return
  echo "SKIP: tmux is not installed, so $1 cannot be tested (apt-get install tmux)"
  exit 77
}

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok: $1"; }
fail() {
  failed=$((failed + 1))
  echo "FAIL: $1"
  echo "----- pane -----"
  "${tmux_cmd[@]}" capture-pane -p -t test 2>/dev/null | sed 's/^/| /'
  echo "----------------"
}
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

pane() { "${tmux_cmd[@]}" capture-pane -p -t test "$@"; }
resize() { "${tmux_cmd[@]}" resize-window -t test -x "$1" -y "$2"; }
flag() { "${tmux_cmd[@]}" display -p -t test "#{$1}"; }
keys() { "${tmux_cmd[@]}" send-keys -t test "$@"; }
shows() { pane | grep -qF -- "$1"; }

# Waits until the pane shows TEXT (10 s at most).
wait_for() {
  local text=$1 tries=0
  until pane | grep -qF -- "$text"; do
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && return 1
    sleep 0.1
  done
}
# Runs COMMAND... until it succeeds (10 s at most).
eventually() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && return 1
    sleep 0.1
  done
}
# Waits until FILE exists and is not empty (10 s at most).
wait_for_file() {
  local tries=0
  until [ -s "$1" ]; do
    tries=$((tries + 1))
    [ "$tries" -gt 200 ] && return 1
    sleep 0.05
  done
}
# A fresh pane (session "test") running COMMAND in the scratch directory, WIDTH
# x HEIGHT. The server outlives the session a pane replaces: were it to exit
# with its last session, the next pane could reach it while it goes away.
open_pane() {  # open_pane WIDTH HEIGHT COMMAND
  "${tmux_cmd[@]}" kill-session -t test >/dev/null 2>&1
  "${tmux_cmd[@]}" new-session -d -s test -x "$1" -y "$2" -c "$work" "$3"
  "${tmux_cmd[@]}" set -s exit-empty off >/dev/null
  "${tmux_cmd[@]}" set -t test status off >/dev/null
  wait_for '$' || echo "note: the shell prompt did not appear"
}
# Waits until the pane no longer shows TEXT (10 s at most).
wait_gone() {
  local text=$1 tries=0
  while pane | grep -qF -- "$text"; do
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && return 1
    sleep 0.1
  done
}
