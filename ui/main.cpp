// SPDX-License-Identifier: MIT
// Nimbrel: start-up, then the event loop until the main window closes.

#include <QString>

#include "ui/main/startup.hpp"

int main(int argc, char** argv) {
  // One argument is taken: a design file to open, as a file manager passes it (the desktop
  // entry's %f). It is only ever read as a path; nothing of it reaches Qt's own options.
  const QString design = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
  return nimbrel::StartNimbrel(
      argv[0], [](nimbrel::TApplication& application) { return application.Run(); }, design);
}
