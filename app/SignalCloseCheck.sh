#!/usr/bin/env bash
# Starts qel in a window and ends it from the terminal, once with Ctrl+C
# (SIGINT) and once with SIGTERM (a logout, `kill`): each time the game
# closes as when its window is closed, with status 0, within a few seconds.
#   SignalCloseCheck.sh <qel> <demo root>
set -u
qel="$(realpath "$1")"
demo="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" QEL_PLATFORM=sdl
mkdir -p "$XDG_RUNTIME_DIR"
# The demo's start-up map finds the driver modules at ../../bin.
ln -s "$(dirname "$qel")" "$work/bin"
cp -r "$demo" "$work/root"
failed=0
for signal in INT TERM; do
  (cd "$work/root" && exec "$qel" >"$work/out" 2>"$work/err") &
  pid=$!
  # Long enough for the window and the menu to be up, even under the
  # sanitizers on a busy machine.
  sleep 4
  kill -s "$signal" "$pid"
  status=""
  for _ in $(seq 1 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      break
    fi
    sleep 0.1
  done
  if [ -z "$status" ]; then
    echo "SIG$signal: the game did not end within 20 s"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    failed=1
  elif [ "$status" -ne 0 ]; then
    echo "SIG$signal: exit status $status, not 0"
    sed 's/^/    /' "$work/err" | head -n 20
    failed=1
  else
    echo "SIG$signal: the game closed, exit 0"
  fi
done
exit "$failed"
