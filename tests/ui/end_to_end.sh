#!/bin/sh
# Starts the real program on a private X server with a window manager, waits for its main
# window, checks that the window carries the program icon, closes it through the window manager
# (as the title bar's close box does) and expects the program to end with exit code 0.
# Exits 77 (skipped) when the X tools are missing.
program=$1
for tool in xvfb-run wmctrl openbox xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

exec xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  program=$1
  openbox >/dev/null 2>&1 &
  wm=$!
  # The window manager must be managing before the window maps, or it never adopts it.
  for i in $(seq 1 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
  env -u QT_QPA_PLATFORM timeout 60 "$program" &
  app=$!
  found=""
  for i in $(seq 1 200); do
    if wmctrl -l 2>/dev/null | grep -q " Nimbrel$"; then found=yes; break; fi
    sleep 0.1
  done
  if [ -z "$found" ]; then
    echo "the main window did not appear"
    kill "$app" "$wm" 2>/dev/null
    exit 1
  fi
  if ! xprop -name Nimbrel _NET_WM_ICON | grep -q "32 x 32"; then
    echo "the main window has no 32 x 32 icon"
    kill "$app" "$wm" 2>/dev/null
    exit 1
  fi
  wmctrl -F -c Nimbrel
  wait "$app"
  rc=$?
  kill "$wm" 2>/dev/null
  echo "exit code $rc"
  exit "$rc"
' sh "$program"
