// SPDX-License-Identifier: MIT
// Nimbrel: start-up, then the event loop until the main window closes.

#include "ui/main/startup.hpp"

int main(int /*argc*/, char** argv) {
  return nimbrel::StartNimbrel(
      argv[0], [](nimbrel::TApplication& application) { return application.Run(); });
}
