// Nimbrel: start-up, then the event loop until the main window closes.

#include "ui/startup.hpp"

// The benchmark build (target nimbrel_probe in bench/) reports its first frame and ends there.
#ifdef NIMBREL_FIRST_FRAME_PROBE
#include "bench/first_frame_probe.hpp"
#include "ui/air.hpp"
#endif

int main(int /*argc*/, char** argv) {
  return nimbrel::StartNimbrel(argv[0], [](nimbrel::TApplication& application) {
#ifdef NIMBREL_FIRST_FRAME_PROBE
    nimbrel::bench::ReportFirstFrame(*nimbrel::Form1);
#endif
    return application.Run();
  });
}
