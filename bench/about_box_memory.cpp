// SPDX-License-Identifier: MIT
// Memory of the About box: Nimbrel starts as the program does and shows its main window, then
// 100 About boxes are opened with the About button and closed with their OK button, one after
// the other, each released before the next opens. The resident set (VmRSS) is read before the first
// box, after the first and after the last, once the deferred deletions have run. Prints the figures
// in KiB; exits 1 when the 100 boxes grew it by 1 MiB or more, 2 when a box did not open or close.

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <string>

#include "ui/main/about.hpp"
#include "ui/main/air.hpp"
#include "ui/main/startup.hpp"

namespace {

constexpr int kBoxes = 100;
constexpr long kBudgetKiB = 1024;

// The "VmRSS:" line of /proc/self/status, in KiB.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 16, '\n');
  }
  return -1;
}

// Opens one box with the About button, closes it with OK and lets Qt release it.
bool OpenAndCloseOneBox() {
  QTest::mouseClick(nimbrel::Form1->BitBtn1, Qt::LeftButton);
  const QPointer<nimbrel::TAboutBox> box = nimbrel::AboutBox;
  if (box.isNull() || !QTest::qWaitForWindowExposed(box.data())) return false;
  QTest::mouseClick(box->OKButton, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  return box.isNull();
}

}  // namespace

int main(int /*argc*/, char** argv) {
  return nimbrel::StartNimbrel(argv[0], [](nimbrel::TApplication&) {
    // As the event loop does first: the main window shown, the start-up About box hidden.
    nimbrel::Form1->Show();
    if (!QTest::qWaitForWindowExposed(nimbrel::Form1)) return 2;
    QCoreApplication::processEvents();

    const long before = ResidentKiB();
    if (!OpenAndCloseOneBox()) return 2;
    const long afterFirst = ResidentKiB();
    for (int i = 1; i < kBoxes; ++i) {
      if (!OpenAndCloseOneBox()) return 2;
    }
    const long after = ResidentKiB();

    std::printf(
        "about-boxes %d\nrss-before-kib %ld\nrss-after-first-kib %ld\nrss-after-kib %ld\n"
        "growth-kib %ld\ngrowth-after-first-kib %ld\n",
        kBoxes, before, afterFirst, after, after - before, after - afterFirst);
    return after - before < kBudgetKiB ? 0 : 1;
  });
}
