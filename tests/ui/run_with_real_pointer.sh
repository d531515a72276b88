#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Qt Test program on a private X server, where xdotool can move and click the real
# pointer. Without xvfb-run or xdotool it runs offscreen, where the program skips its tests.
if command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb "$@"
fi
exec env QT_QPA_PLATFORM=offscreen "$@"
