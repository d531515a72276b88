// SPDX-License-Identifier: MIT
#pragma once
// Nimbrel's start-up, shared by the program and by the programs that measure or check it.

#include <QString>
#include <functional>

#include "ui/toolkit/application.hpp"

namespace nimbrel {

// Starts Nimbrel in its order: the arithmetic setting and the decimal mark (the pressure is set
// with the program's static data), Qt with its own translations for the user's locale (qtbase,
// where installed), the application object titled "Nimbrel", the main window Form1
// (the first form, so the main one) and one hidden About box. Then hands the application to
// `run` and returns what it returns; the program's `run` is TApplication::Run. Qt gets only
// `programName`, so no option of Qt's can be passed in. A `designPath` (the one argument the
// program takes: a design file, as a file manager passes it) is opened in the chart window once
// the event loop runs, after the main window's first frame.
int StartNimbrel(char* programName, const std::function<int(TApplication&)>& run,
                 const QString& designPath = {});

}  // namespace nimbrel
