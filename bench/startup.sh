#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up of Nimbrel against plain Qt: builds the probe programs in Release (build/perf), then
# starts in turn the bare window (no texts), the plain window (plain Qt widgets showing the main
# window's texts in its fonts) and Nimbrel, RUNS times each (default 15), offscreen and, when Xvfb
# is installed, on an Xvfb server, and prints for each the median time from process start to the
# first frame of the main window and the median peak resident memory, with the ratios Nimbrel /
# plain and Nimbrel / bare. Ends with the resident-set growth over 100 About boxes.
#
#   bench/startup.sh [RUNS]
#
# Time: the script reads the wall clock (EPOCHREALTIME, no process started for it) just before it
# starts /usr/bin/time, which starts the program; the probe build prints the same clock after its
# first frame (bench/first_frame_probe.hpp). Both programs pay the same fork and exec of
# /usr/bin/time. Memory: the maximum resident set size (%M, KiB) that /usr/bin/time reports.
# Needs bash 5, /usr/bin/time (Debian package time) and, for the X11 runs, xvfb-run (xvfb).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/perf"

# The inner part: one platform, the build already done. Prints one table row.
if [ "${1:-}" = "--measure" ]; then
  platform="$2"
  runs="$3"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  run_once() {  # program, name: appends the time (µs) and the peak (KiB) to the name's files
    local t0 out
    t0="${EPOCHREALTIME/[.,]/}"
    out="$(/usr/bin/time -f '%M' -o "$tmp/peak" "$1" 2>/dev/null)"
    case "$out" in
      "first-frame-us "*) ;;
      *) echo "$1 did not report its first frame (got: '$out')" >&2; exit 1 ;;
    esac
    echo $((${out#first-frame-us } - t0)) >>"$tmp/$2.us"
    cat "$tmp/peak" >>"$tmp/$2.kib"
  }
  # The three in turn, each run starting with the next one, so that none always follows another.
  programs=(bare_window plain_window nimbrel_probe)
  names=(bare plain nimbrel)
  for ((i = 0; i < runs; i++)); do
    for ((k = 0; k < 3; k++)); do
      j=$(((i + k) % 3))
      run_once "$build/bench/${programs[j]}" "${names[j]}"
    done
  done
  median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
  awk -v p="$platform" -v n="$runs" -v bt="$(median "$tmp/bare.us")" -v pt="$(median "$tmp/plain.us")" \
      -v nt="$(median "$tmp/nimbrel.us")" -v bm="$(median "$tmp/bare.kib")" \
      -v pm="$(median "$tmp/plain.kib")" -v nm="$(median "$tmp/nimbrel.kib")" 'BEGIN {
    printf "%-10s %4d %8.1f %9.1f %11.1f %6.2f %6.2f %9d %10d %12d %6.2f\n", p, n, bt / 1000, pt / 1000, nt / 1000, nt / pt, nt / bt, bm, pm, nm, nm / pm
  }'
  exit 0
fi

runs="${1:-15}"
if [ ! -x /usr/bin/time ]; then
  echo "startup.sh needs /usr/bin/time: apt-get install time" >&2
  exit 1
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target nimbrel_probe bare_window plain_window about_box_memory >/dev/null

echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
  "$(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "platform   runs  bare ms  plain ms  nimbrel ms  /plain  /bare  bare KiB  plain KiB  nimbrel KiB  /plain"
QT_QPA_PLATFORM=offscreen "$0" --measure offscreen "$runs"
if command -v xvfb-run >/dev/null; then
  env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --measure xcb "$runs"
else
  echo "xcb        skipped: xvfb-run is not installed"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "About boxes, offscreen:"
QT_QPA_PLATFORM=offscreen "$build/bench/about_box_memory" 2>/dev/null | sed 's/^/  /' || true
if command -v xvfb-run >/dev/null; then
  echo "About boxes, xcb:"
  env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bench/about_box_memory" 2>/dev/null |
    sed 's/^/  /' || true
fi
