#!/usr/bin/env bash
# Starts qel in a window on a machine whose sound library finds no device
# (ALSA with an empty configuration) and checks that the terminal gets one
# line about it, and nothing of the libraries' own noise.
#   NoSoundCheck.sh <qel> <demo root>
set -u
qel="$(realpath "$1")"
demo="$(realpath "$2")"
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime" QEL_PLATFORM=sdl QEL_RUN_MS=1500
export ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH=/dev/null
unset ALSOFT_LOGLEVEL ALSOFT_CONF
cd "$demo"
status=0
timeout 60 "$qel" 2>"$runtime/err" >/dev/null || status=$?
want="No sound device: the game plays silently."
# The game's own line once, and nothing of the sound libraries (a
# sanitizer's closing report, under the sanitizers, is neither).
said=$(grep -cxF -- "$want" "$runtime/err")
noise=$(grep -cE '^(ALSA lib|AL lib)' "$runtime/err")
if [ "$status" -ne 0 ] || [ "$said" -ne 1 ] || [ "$noise" -ne 0 ]; then
  echo "exit status $status; standard error was:"
  sed 's/^/    /' "$runtime/err"
  echo "and should have been the one line: $want"
  exit 1
fi
echo "one line: $want"
