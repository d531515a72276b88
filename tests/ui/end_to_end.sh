#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts the real program on a private X server with a window manager, waits for its main
# window, checks that the window carries the program icon, closes it through the window manager
# (as the title bar's close box does) and expects the program to end with exit code 0.
# Checks that the X server and the window manager came up before it looks for the window, and
# says which one did not, with its own output. Exits 77 (skipped) when the X tools are missing.
program=$1
for tool in Xvfb xdpyinfo wmctrl openbox xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

logs=$(mktemp -d)
xvfb=""
wm=""
app=""
stop() {
  for pid in $app $wm $xvfb; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$logs"
}
trap stop EXIT
fail() {
  echo "$1"
  [ -n "${2:-}" ] && [ -s "$2" ] && { echo "--- its output:"; cat "$2"; }
  exit 1
}

# The X server picks a free display itself and writes its number to descriptor 3 once it
# accepts connections: no race with other servers started at the same moment, as there is when
# a free number is guessed first. -noreset: by default the server resets when its last client
# leaves, and a client connecting during that reset (the window manager, right after the check
# below) is refused.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$logs/display" >"$logs/xvfb.log" 2>&1 &
xvfb=$!
for i in $(seq 1 200); do
  [ -s "$logs/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
display=$(cat "$logs/display" 2>/dev/null)
[ -n "$display" ] || fail "the X server (Xvfb) did not come up" "$logs/xvfb.log"
export DISPLAY=":$display"
xdpyinfo >/dev/null 2>&1 || fail "the X server (Xvfb) on $DISPLAY does not answer" "$logs/xvfb.log"

# The window manager must be managing before the window maps, or it never adopts it.
openbox >"$logs/openbox.log" 2>&1 &
wm=$!
managing=""
for i in $(seq 1 200); do
  if wmctrl -m >/dev/null 2>&1; then managing=yes; break; fi
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.1
done
[ -n "$managing" ] || fail "the window manager (openbox) did not come up on $DISPLAY" "$logs/openbox.log"

env -u QT_QPA_PLATFORM timeout 60 "$program" >"$logs/program.log" 2>&1 &
app=$!
found=""
for i in $(seq 1 400); do
  if wmctrl -l 2>/dev/null | grep -q " Nimbrel$"; then found=yes; break; fi
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
[ -n "$found" ] || fail "the main window did not appear" "$logs/program.log"
xprop -name Nimbrel _NET_WM_ICON | grep -q "32 x 32" || fail "the main window has no 32 x 32 icon"
kill -0 "$wm" 2>/dev/null || fail "the window manager (openbox) ended before the window was closed" "$logs/openbox.log"

wmctrl -F -c Nimbrel
wait "$app"
rc=$?
app=""
echo "exit code $rc"
[ "$rc" -eq 0 ] || fail "the program ended with exit code $rc" "$logs/program.log"
