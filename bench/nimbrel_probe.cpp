// SPDX-License-Identifier: MIT
// Nimbrel's probe build for the start-up benchmark (startup.sh): the program's own start-up, then
// the first-frame probe instead of the event loop's normal run. Reports the moment its main
// window has drawn its first frame and ends there.

#include "bench/first_frame_probe.hpp"
#include "ui/main/air.hpp"
#include "ui/main/startup.hpp"

int main(int /*argc*/, char** argv) {
  return nimbrel::StartNimbrel(argv[0], [](nimbrel::TApplication& application) {
    nimbrel::bench::ReportFirstFrame(*nimbrel::Form1);
    return application.Run();
  });
}
