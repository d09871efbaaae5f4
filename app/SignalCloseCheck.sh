#!/usr/bin/env bash
# Starts qel in a window and ends it from the terminal, once with Ctrl+C
# (SIGINT) and once with SIGTERM (a logout, `kill`): each time the game
# closes as when its window is closed, with status 0, within a few seconds.
# Then both again while a message box is up (a start-up script that does
# not parse says so in a box): the box goes and the game ends all the
# same, leaving no box behind.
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
cp -r "$demo" "$work/boxed"
printf 'WHEN LOADING\nBEGIN\n  SAY BEGIN\nbroken\n' >"$work/boxed/data/StartUp.GEM"
failed=0
for run in INT:root TERM:root INT:boxed TERM:boxed; do
  signal="${run%%:*}"
  root="${run#*:}"
  (cd "$work/$root" && exec "$qel" >"$work/out" 2>"$work/err") &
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
  # A box is a process of the game's own, in the game's folder: none may
  # outlive the game.
  left=""
  for cwd in $(find /proc -mindepth 2 -maxdepth 2 -name cwd -lname "$work/*" 2>/dev/null); do
    left="$left ${cwd//[^0-9]/}"
    kill -9 "${cwd//[^0-9]/}" 2>/dev/null
  done
  if [ -n "$left" ] && [ -n "$status" ]; then
    echo "SIG$signal ($root): processes of the game left behind:$left"
    failed=1
  fi
  if [ -z "$status" ]; then
    echo "SIG$signal ($root): the game did not end within 20 s"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    failed=1
  elif [ "$status" -ne 0 ]; then
    echo "SIG$signal ($root): exit status $status, not 0"
    sed 's/^/    /' "$work/err" | head -n 20
    failed=1
  else
    echo "SIG$signal ($root): the game closed, exit 0"
  fi
done
exit "$failed"
