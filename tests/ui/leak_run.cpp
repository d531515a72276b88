// SPDX-License-Identifier: MIT
// The program's whole life for the leak check: the start-up of the real program, then, from the
// event loop, a calculation in every mode, twenty About boxes opened and closed, a pressure entry,
// and the exit button. Built with the sanitizers, LeakSanitizer reports at exit whatever was
// never released.

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "ui/main/about.hpp"
#include "ui/main/air.hpp"
#include "ui/main/startup.hpp"

namespace {

void Play(nimbrel::TForm1& form) {
  // Focus changes, and so the pressure commit, need the window active.
  if (!QTest::qWaitForWindowActive(&form)) std::puts("the main window never became active");
  for (int mode = 0; mode < 8; ++mode) {
    QTest::mouseClick(form.RadioGroup1->Item(mode), Qt::LeftButton);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
  }
  // One that fails, so an error object goes through the hook too.
  QTest::mouseClick(form.Edit1, Qt::LeftButton);
  QTest::keyClicks(form.Edit1, "abc");
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  for (int i = 0; i < 20; ++i) {
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    QTest::mouseClick(nimbrel::AboutBox->OKButton, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A mode with its sample values again, so that 计算 at the end of the pressure entry, which
  // gives Edit1 its text back and computes, has good values to compute.
  QTest::mouseClick(form.RadioGroup1->Item(1), Qt::LeftButton);
  QTest::mouseClick(form.Button3, Qt::LeftButton);
  QTest::mouseClick(form.Edit1, Qt::LeftButton);
  QTest::keyClicks(form.Edit1, "95");
  QTest::keyClick(form.Edit1, Qt::Key_Tab);
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  QTest::mouseClick(form.Button2, Qt::LeftButton);
}

}  // namespace

int main(int /*argc*/, char** argv) {
  return nimbrel::StartNimbrel(argv[0], [](nimbrel::TApplication& application) {
    int errors = 0;
    application.SetOnException([&errors](const std::exception&) { ++errors; });
    QTimer::singleShot(0, [] { Play(*nimbrel::Form1); });
    const int code = application.Run();
    // Qt keeps every window it knows reachable, so LeakSanitizer alone would miss a form kept
    // alive by mistake: only the main window and the start-up About box may be left.
    int forms = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (dynamic_cast<nimbrel::TForm*>(window) != nullptr) ++forms;
    }
    std::printf("event loop ended with %d after %d error(s); pressure %.0f Pa; %d forms left\n",
                code, errors, nimbrel::AtmosphericPressure, forms);
    return code == 0 && errors == 1 && nimbrel::AtmosphericPressure == 95000.0 && forms == 2 ? 0
                                                                                             : 1;
  });
}
