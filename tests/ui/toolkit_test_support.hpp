// SPDX-License-Identifier: MIT
#pragma once
// Helpers shared by the toolkit's Qt Test suites.

#include <QTest>
#include <QWidget>

#include "ui/toolkit/toolkit.hpp"

namespace nimbrel::testing {

// Shows `form` and waits until it is the active window, as a user would find it.
[[nodiscard]] inline bool ShowActive(TForm& form) {
  form.Show();
  return QTest::qWaitForWindowActive(&form);
}

// The centre of `widget` in its own coordinates, where a test clicks it.
inline QPoint Centre(const QWidget& widget) { return widget.rect().center(); }

}  // namespace nimbrel::testing
