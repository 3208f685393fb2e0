#!/usr/bin/env bash
# Runs a program on an X display of its own under a window manager, as a desktop shows the
# program's windows: a virtual X server (Xvfb) with openbox managing its windows, both ended
# when the program has ended. Exits with the program's exit code.
#
#   tests/desktop/under-window-manager.sh PROGRAM [ARGUMENTS...]
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
for needed in Xvfb openbox xdotool xwininfo; do
  if ! command -v "$needed" >/dev/null; then
    echo "$0: $needed is missing (scripts/install-packages.sh installs it)" >&2
    exit 2
  fi
done

work=$(mktemp -d)
xvfb=
openbox=
cleanup() {
  for pid in $openbox $xvfb; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to 20 seconds, while the process lives, for the file to hold something.
await() {
  local file=$1 pid=$2 what=$3
  for _ in $(seq 200); do
    [ -s "$file" ] && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$0: $what ended before it was ready" >&2
      cat "$work"/*.log >&2 || true
      exit 2
    fi
    sleep 0.1
  done
  echo "$0: $what was not ready after 20 seconds" >&2
  exit 2
}

# Xvfb takes a free display itself and writes its number once it accepts connections. Its
# screen lies in a file as well (-fbdir), which tests read without asking the server.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -fbdir "$work" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
await "$work/display" "$xvfb" "Xvfb"
export DISPLAY=":$(head -n 1 "$work/display")"
export BILDSEITE_SCREEN_FILE="$work/Xvfb_screen0"

# openbox runs its start-up command once it manages the display.
openbox --sm-disable --startup "sh -c 'echo managed >$work/managed'" >"$work/openbox.log" 2>&1 &
openbox=$!
await "$work/managed" "$openbox" "openbox"

# A sanitizers' build lists its tests through this script as well, where CTest's environment
# for the tests does not reach: the leaks of the desktop's own libraries are left out there too.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(dirname "$(readlink -f "$0")")/lsan.supp}"

status=0
QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
