// SPDX-License-Identifier: MIT
// nimbrel-screenshot: builds Nimbrel's main window (offscreen unless a display is asked for),
// plays a short script of steps and writes pictures of the window.
//
//   nimbrel-screenshot STEP...
//     mode=N        select mode N with a click on its item
//     edit1=TEXT    type TEXT into the first field (replacing it)
//     edit2=TEXT    type TEXT into the second field
//     click=NAME    click the control NAME (Button1 computes, Button3 the pressure, ...)
//     shot=FILE     write the window as a PNG file
//     chart=FILE    open the chart window with F2 and write it as a PNG file
//     about=FILE    open an About box with the About button and write it as a PNG file
//
// Example: nimbrel-screenshot mode=1 edit1=23 edit2=0.6 click=Button1 shot=docs/report.png

#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calc/number_text.hpp"
#include "faults/errors.hpp"
#include "faults/fp_fault.hpp"
#include "ui/about.hpp"
#include "ui/air.hpp"
#include "ui/testing/main_window_harness.hpp"
#include "ui/toolkit/application.hpp"
#include "ui/toolkit/error_box.hpp"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  nimbrel::ApplyArithmeticSetting();
  nimbrel::ReadDecimalMarkFromSystem();
  int qtArgc = 1;
  QApplication qtApplication(qtArgc, argv);
  nimbrel::TApplication application;
  application.SetTitle("Nimbrel");
  application.SetOnException([](const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", nimbrel::ErrorBoxText(e).c_str());
  });
  nimbrel::TForm1& form = application.CreateForm<nimbrel::TForm1>();
  nimbrel::Form1 = &form;
  form.Show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;

  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    const auto eq = step.find('=');
    const std::string key = step.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : step.substr(eq + 1);
    if (key == "mode") {
      QTest::mouseClick(form.RadioGroup1->Item(std::atoi(value.c_str())), Qt::LeftButton);
    } else if (key == "edit1") {
      nimbrel::MainWindowHarness::Type(form.Edit1, value);
    } else if (key == "edit2") {
      nimbrel::MainWindowHarness::Type(form.Edit2, value);
    } else if (key == "click") {
      QTest::mouseClick(&form.Find<QWidget>(value), Qt::LeftButton);
    } else if (key == "shot") {
      QApplication::processEvents();
      if (!form.grab().save(QString::fromStdString(value))) {
        std::fprintf(stderr, "cannot write %s\n", value.c_str());
        return 1;
      }
    } else if (key == "about") {
      QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
      nimbrel::TAboutBox* box = nimbrel::AboutBox;
      if (box == nullptr || !QTest::qWaitForWindowExposed(box)) {
        std::fprintf(stderr, "the About box did not open\n");
        return 1;
      }
      QApplication::processEvents();
      if (!box->grab().save(QString::fromStdString(value))) {
        std::fprintf(stderr, "cannot write %s\n", value.c_str());
        return 1;
      }
    } else if (key == "chart") {
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus != nullptr ? focus : &form, Qt::Key_F2);
      nimbrel::TChartWindow* chart = form.ChartWindow();
      if (chart == nullptr || !QTest::qWaitForWindowExposed(chart)) {
        std::fprintf(stderr, "the chart window did not open\n");
        return 1;
      }
      QApplication::processEvents();
      if (!chart->grab().save(QString::fromStdString(value))) {
        std::fprintf(stderr, "cannot write %s\n", value.c_str());
        return 1;
      }
    } else {
      std::fprintf(stderr, "unknown step: %s\n", step.c_str());
      return 2;
    }
    QApplication::processEvents();
  }
  return 0;
}
