#!/usr/bin/env bash
# Starts qel, waits for its window, then starts a second qel: the second
# must find the first through its window class and exit 0 at once (a
# second copy that ran the game would not end before the time limit).
#   SecondCopyCheck.sh <qel> <folder to run in>
set -u
qel="$1"
cd "$2"
runtime="$(mktemp -d)"
export XDG_RUNTIME_DIR="$runtime" QEL_PLATFORM=headless QEL_RUN_MS=4000000000
"$qel" &
first=$!
for _ in $(seq 1 400); do
  ls "$runtime"/qel-windows-*/*.win >/dev/null 2>&1 && break
  sleep 0.05
done
# A first copy that never opened its window, or has ended already, would
# let any second copy pass.
if ! kill -0 "$first" 2>/dev/null || ! ls "$runtime"/qel-windows-*/*.win >/dev/null 2>&1; then
  echo "the first copy did not keep its window open"
  kill "$first" 2>/dev/null
  rm -rf "$runtime"
  exit 1
fi
timeout 20 "$qel"
second=$?
kill "$first" 2>/dev/null
wait "$first" 2>/dev/null
rm -rf "$runtime"
if [ "$second" -ne 0 ]; then
  echo "the second copy exited with $second"
  exit 1
fi
echo "the second copy left at once"
