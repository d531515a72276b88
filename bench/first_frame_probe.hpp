// SPDX-License-Identifier: MIT
#pragma once
// The first-frame probe of the start-up benchmark (bench/startup.sh), linked only into the probe
// builds of Nimbrel and of the bare window, never into the shipped program.
//
// Start-up is measured from before the process exists to the end of the main window's first
// paint. The script reads the wall clock (bash's EPOCHREALTIME, microseconds) just before it
// starts the program; the probe reads the same clock once the first frame is done and prints it.
// The wall clock because bash can read it without starting a process; /proc/self/stat gives the
// start time only in clock ticks of 10 ms, too coarse for a start-up of a few tens of ms.

class QWidget;

namespace nimbrel::bench {

// Watches `window`: after its first paint event has been handled, and the frame has reached the
// platform (a 0 ms timer queued behind the paint runs once the repaint and flush that delivered
// it are over), prints "first-frame-us <wall clock in µs since the epoch>" on standard output and
// ends the event loop with exit code 0. Call it before the window is shown.
void ReportFirstFrame(QWidget& window);

}  // namespace nimbrel::bench
