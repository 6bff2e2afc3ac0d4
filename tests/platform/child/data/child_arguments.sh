#!/bin/sh
# A stand-in command processor that shows each argument it got in brackets.
for argument in "$@"; do
  printf '[%s]' "$argument"
done
