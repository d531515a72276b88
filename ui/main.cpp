// Start-up: the arithmetic setting and the decimal mark, the pressure (initialised with the
// program), the application object, the main window, one hidden About box, then the event loop
// until the main window closes. The program reads no command line: Qt gets only the program name.

#include <QApplication>

#include "calc/fp_fault.hpp"
#include "calc/number_text.hpp"
#include "ui/about.hpp"
#include "ui/air.hpp"
#include "ui/toolkit/application.hpp"

// The benchmark build (target nimbrel_probe in bench/) reports its first frame and ends there.
#ifdef NIMBREL_FIRST_FRAME_PROBE
#include "bench/first_frame_probe.hpp"
#endif

int main(int /*argc*/, char** argv) {
  nimbrel::ApplyArithmeticSetting();
  nimbrel::ReadDecimalMarkFromSystem();

  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication qtApplication(qtArgc, qtArgv);
  nimbrel::TApplication application;
  application.SetTitle("Nimbrel");

  nimbrel::Form1 = &application.CreateForm<nimbrel::TForm1>();
  nimbrel::AboutBox = &application.CreateForm<nimbrel::TAboutBox>();
#ifdef NIMBREL_FIRST_FRAME_PROBE
  nimbrel::bench::ReportFirstFrame(*nimbrel::Form1);
#endif
  return application.Run();
}
