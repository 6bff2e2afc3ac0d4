# The pane helpers of the tmux tests, sourced by each test script: a private
# tmux server in a scratch directory, checks that count and report, and waits
# on what the pane shows.
#
#   source tmux_pane.sh NAME    # sets $work and tmux_cmd; cleans up on exit
#
# A script may define cleanup_more() to stop what it started itself.

export LC_ALL=C.UTF-8
unset TMUX  # the test's own tmux server, even when run from inside tmux
work=$(mktemp -d "${TMPDIR:-/tmp}/stabcrit-$1.XXXXXX")
tmux_cmd=(tmux -u -S "$work/tmux.sock" -f /dev/null)
cleanup() {
  declare -F cleanup_more >/dev/null && cleanup_more
  "${tmux_cmd[@]}" kill-server >/dev/null 2>&1
  sleep 0.2  # the server removes its socket as it goes
  rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }
}
trap cleanup EXIT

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

# Ends the server of the previous pane and waits until it is gone: a session
# started while the server shuts down reaches the dying server ("server exited
# unexpectedly"), which happens under load once the last session is killed.
stop_server() {
  local pid tries=0
  pid=$("${tmux_cmd[@]}" list-sessions -F '#{pid}' 2>/dev/null | head -n 1)
  [ -n "$pid" ] || return 0
  "${tmux_cmd[@]}" kill-server >/dev/null 2>&1
  while running "$pid" && [ "$tries" -lt 100 ]; do
    tries=$((tries + 1))
    sleep 0.05
  done
}
# True while the process runs (an exited one not yet reaped does not count).
running() {
  local state
  state=$(awk '/^State:/ { print $2 }' "/proc/$1/status" 2>/dev/null)
  [ -n "$state" ] && [ "$state" != Z ]
}

pane() { "${tmux_cmd[@]}" capture-pane -p -t test "$@"; }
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
# Waits until the pane no longer shows TEXT (10 s at most).
wait_gone() {
  local text=$1 tries=0
  while pane | grep -qF -- "$text"; do
    tries=$((tries + 1))
    [ "$tries" -gt 100 ] && return 1
    sleep 0.1
  done
}
