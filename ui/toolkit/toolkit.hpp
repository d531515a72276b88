// SPDX-License-Identifier: MIT
#pragma once
// Nimbrel's form toolkit: the few window classes the program's windows are built from, over Qt 6
// Widgets.
//
//   TApplication   the application object: title, forms, event loop, error hook
//   TForm          a top-level window built from a table of control descriptions
//   TPanel TLabel TEdit TMemo TRadioGroup TButton TBitBtn TStatusBar TImage   its controls
//
// Forms are laid out in design pixels with the alignment rule of AlignControls; every event
// handler runs inside the one catch-all of dispatch.hpp, which reports errors in a message box.

#include "ui/toolkit/application.hpp"
#include "ui/toolkit/controls.hpp"
#include "ui/toolkit/dispatch.hpp"
#include "ui/toolkit/error_box.hpp"
#include "ui/toolkit/form.hpp"
#include "ui/toolkit/graphics.hpp"
