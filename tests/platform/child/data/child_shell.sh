#!/bin/sh
# A stand-in command processor for the tests: "child_shell.sh /C <command>"
# runs the command line with the shell, so a test can say what the child does.
if [ "$1" != "/C" ] || [ $# -ne 2 ]; then
  echo "usage: child_shell.sh /C <command line>" >&2
  exit 2
fi
exec /bin/sh -c "$2"
