// SPDX-License-Identifier: MIT
// Nimbrel: the command line (ui/main/command_line.hpp), then start-up and the event loop until
// the main window closes.

#include <QString>
#include <QStringList>
#include <cstdio>

#include "ui/main/command_line.hpp"
#include "ui/main/startup.hpp"

int main(int argc, char** argv) {
  // The arguments are only ever read as paths and our own options; nothing of them reaches Qt's
  // own options. One path alone is a design file to open, as a file manager passes it (the
  // desktop entry's %f).
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const nimbrel::Command command = nimbrel::ParseCommandLine(arguments);
  if (command.kind != nimbrel::CommandKind::Windows) {
    return nimbrel::RunCommand(command, argv[0], stdout, stderr);
  }
  return nimbrel::StartNimbrel(
      argv[0], [](nimbrel::TApplication& application) { return application.Run(); },
      command.design);
}
