// SPDX-License-Identifier: MIT
// The floor of start-up: a Qt Widgets window as large as Nimbrel's main window with 17 plain child
// widgets, one for each of its controls, and no work of its own: no fonts, texts, pictures or
// calculations. Built only with the first-frame probe (first_frame_probe.hpp), beside Nimbrel's
// probe build, by the same compiler flags.

#include <QApplication>
#include <QWidget>

#include "first_frame_probe.hpp"

int main(int /*argc*/, char** argv) {
  // Qt gets only the program name, as in Nimbrel.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication application(qtArgc, qtArgv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Nimbrel"));
  window.resize(433, 356);
  window.move(230, 106);
  constexpr int kChildren = 17;
  for (int i = 0; i < kChildren; ++i) {
    auto* child = new QWidget(&window);
    child->setGeometry(8 + (i % 6) * 70, 8 + (i / 6) * 110, 60, 100);
  }
  nimbrel::bench::ReportFirstFrame(window);
  window.show();
  return QApplication::exec();
}
