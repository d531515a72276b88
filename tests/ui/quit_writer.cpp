// SPDX-License-Identifier: MIT
// A writer for the end-of-program tests: Nimbrel started as the program starts (its folders
// from XDG_DATA_HOME and XDG_CONFIG_HOME), adding a state to the worksheet every few
// milliseconds. It prints "made N" once N changes are in the document, and "saved N" once the
// first N are on the disk (acknowledged). A line "quit" on standard input closes the main
// window, as the user does.

#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

#include "calc/solver.hpp"
#include "ui/main/air.hpp"
#include "ui/main/startup.hpp"

int main(int, char** argv) {
  return nimbrel::StartNimbrel(argv[0], [](nimbrel::TApplication& application) {
    int made = 0;
    QTimer changes;
    changes.setInterval(2);
    QObject::connect(&changes, &QTimer::timeout, [&made] {
      nimbrel::Worksheet& w = nimbrel::Form1->States();
      // Consecutive states differ, so every one is a change.
      const double t = 10.0 + 0.1 * (made % 200);
      w.AddComputed(nimbrel::SolveKnownCondition(nimbrel::DryBulbRelHumidity, t, 0.5, 101325),
                    101325);
      ++made;
      std::printf("made %d\n", made);
      if (made % 10 == 0) {
        w.WaitUntilSaved();
        std::printf("saved %d\n", made);
      }
      std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
      char buffer[64];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) {
        input.setEnabled(false);
        return;
      }
      nimbrel::Form1->Close();
    });
    // The worksheet is read before the first change is counted.
    nimbrel::Form1->States();
    std::printf("ready\n");
    std::fflush(stdout);
    changes.start();
    return application.Run();
  });
}
