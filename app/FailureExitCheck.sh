#!/usr/bin/env bash
# Starts qel on damaged copies of the demo game, one damage at a time, and
# checks how each run ends: its exit status and the lines it wrote to
# standard error (each given line must appear there as written).
#   FailureExitCheck.sh <qel> <demo root>
set -u
qel="$(realpath "$1")"
demo="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QEL_PLATFORM=headless XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
# The demo's start-up map finds the driver modules at ../../bin.
ln -s "$(dirname "$qel")" "$work/bin"
failed=0

# check <name> <status> <damage command> [stderr line...]
check() {
  local name="$1" want="$2" damage="$3"
  shift 3
  local root="$work/root"
  rm -rf "$root"
  cp -r "$demo" "$root"
  (cd "$root" && eval "$damage")
  local status=0
  (cd "$root" && timeout 60 "$qel" >"$work/out" 2>"$work/err") || status=$?
  if [ "$status" -ne "$want" ]; then
    echo "$name: exit status $status, not $want"
    sed 's/^/    /' "$work/err" | head -n 20
    failed=1
  fi
  local line
  for line in "$@"; do
    if ! grep -qxF -- "$line" "$work/err"; then
      echo "$name: standard error lacks: $line"
      sed 's/^/    /' "$work/err" | head -n 20
      failed=1
    fi
  done
  [ "$status" -eq "$want" ] && echo "$name: exit $status"
}

check "the demo as built" 0 ":"
check "no start-up map" 1 "rm data/startup.map" "Error opening startup.map file"
check "a start-up map that cannot be read" 1 "rm data/startup.map && mkdir data/startup.map" \
  "Error opening startup.map file"
check "a display device that does not exist" 2 "sed -i 's/^Device: .*/Device: nosuchdevice/' data/startup.map" \
  "Failure: Could not start device 'nosuchdevice' windowed, 16 bpp"
check "a window no display can hold" 2 "sed -i 's/^Resolution: .*/Resolution: 640, 99999/' data/startup.map" \
  "Failure: Cannot open a window of 640 x 99999 pixels: width and height must be 1 to 16384."
# The headless screen is 1024 x 768.
check "a window larger than the screen" 2 "sed -i 's/^Resolution: .*/Resolution: 8000, 6000/' data/startup.map" \
  "Failure: Cannot open a window of 8000 x 6000 pixels on a screen of 1024 x 768: choose a smaller Resolution."
check "a garbage line as the first level's map file" 3 "sed -i 's/^menu.map\$/zq#!garbage~~/' data/startup.map" \
  "Failure: Error opening Map file zq#!garbage~~."
# Level 2 played first, its light file of a version the game does not
# read: the failure names the file it was reading.
check "a first level's light file of an unknown version" 3 \
  "sed -i 's/^menu.map\$/demo2.map/' data/startup.map && printf QVLITV109 | dd of=media/demo2.lit conv=notrunc status=none" \
  "Failure: Invalid Lit file version number, expecting v1.00 (reading ..\\media\\demo2.lit)"

exit "$failed"
