#!/usr/bin/env bash
# The display of the tests that open a real window, for any way CTest is
# run: with DISPLAY set they use it; with DISPLAY unset the fixture's setup
# starts a virtual X server (Xvfb) that its cleanup stops, and the tests
# run on it; where none can be had they are skipped (exit 77) with one
# line saying why, never failed.
#   TestDisplay.sh start <state file>     the fixture's setup
#   TestDisplay.sh stop <state file>      the fixture's cleanup
#   TestDisplay.sh run <state file> <command> [arguments]
# The state file holds the display's name and the server's process id.
set -u
verb="${1:-}"
state="${2:-}"
if [ -z "$verb" ] || [ -z "$state" ]; then
  echo "usage: TestDisplay.sh start|stop|run <state file> [command ...]" >&2
  exit 2
fi
shift 2

server_alive() {
  [ -f "$state" ] || return 1
  local name pid
  read -r name pid <"$state" || return 1
  [ -n "$name" ] && [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null
}

case "$verb" in
start)
  if [ -n "${DISPLAY:-}" ]; then
    rm -f "$state"
    echo "the window tests use the display ${DISPLAY}"
    exit 0
  fi
  if server_alive; then
    echo "the window tests use the virtual display $(cut -d' ' -f1 "$state")"
    exit 0
  fi
  rm -f "$state"
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "no display: DISPLAY is unset and Xvfb is not installed; the window tests will be skipped"
    exit 0
  fi
  mkdir -p "$(dirname "$state")"
  # A free display number: no X server's lock or socket for it; another
  # server taking the same number at the same time makes this one exit,
  # and the next number is tried.
  number=99
  for _ in 1 2 3 4 5; do
    while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do
      number=$((number + 1))
    done
    log="${state}.log"
    # Its own session, its output to a file: CTest does not wait for it.
    setsid Xvfb ":${number}" -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      if [ -S "/tmp/.X11-unix/X${number}" ]; then
        echo ":${number} ${pid}" >"$state"
        echo "the window tests use the virtual display :${number}"
        exit 0
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null
    number=$((number + 1))
  done
  echo "no display: DISPLAY is unset and Xvfb did not come up; the window tests will be skipped:"
  cat "$log" 2>/dev/null
  exit 0
  ;;
stop)
  if server_alive; then
    read -r _ pid <"$state"
    kill "$pid" 2>/dev/null
  fi
  rm -f "$state" "${state}.log"
  exit 0
  ;;
run)
  if [ -z "${DISPLAY:-}" ]; then
    if ! server_alive; then
      echo "skipped: no display (DISPLAY is unset and no virtual display was started for the window tests)"
      exit 77
    fi
    read -r name _ <"$state"
    export DISPLAY="$name"
  fi
  # Under the sanitizers, LeakSanitizer's own check at a window program's
  # exit can break down (its tracer crashes stopping the display
  # libraries' threads; it says "LeakSanitizer has encountered a fatal
  # error"): a fault of the tool, not of the test, which then runs again,
  # up to three times in all. Any other failure stands.
  output="$(mktemp)"
  for attempt in 1 2 3; do
    "$@" 2>&1 | tee "$output"
    status=${PIPESTATUS[0]}
    if [ "$status" -eq 0 ] || [ "$attempt" -eq 3 ] ||
      ! grep -q "LeakSanitizer has encountered a fatal error" "$output"; then
      break
    fi
    echo "TestDisplay.sh: LeakSanitizer failed in itself (attempt $attempt); the test runs again"
  done
  rm -f "$output"
  exit "$status"
  ;;
*)
  echo "TestDisplay.sh: unknown verb $verb" >&2
  exit 2
  ;;
esac
