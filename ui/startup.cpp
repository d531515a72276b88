/*
 * Starts the program: arithmetic setting and decimal mark, Qt given only the program name, then
 * the application object and its forms, then run.
 */
#include "ui/startup.hpp"

#include <QApplication>

#include "faults/fp_fault.hpp"
#include "calc/number_text.hpp"
#include "ui/about.hpp"
#include "ui/air.hpp"

namespace nimbrel {

int StartNimbrel(char* programName, const std::function<int(TApplication&)>& run) {
  ApplyArithmeticSetting();
  ReadDecimalMarkFromSystem();

  int qtArgc = 1;
  char* qtArgv[] = {programName, nullptr};
  QApplication qtApplication(qtArgc, qtArgv);
  TApplication application;
  application.SetTitle("Nimbrel");

  // Created first, so CreateForm makes Form1 the main form that Run shows.
  Form1 = &application.CreateForm<TForm1>();
  AboutBox = &application.CreateForm<TAboutBox>();
  return run(application);
}

}  // namespace nimbrel
