// SPDX-License-Identifier: MIT
#pragma once
// Helpers shared by the toolkit's Qt Test suites.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <source_location>

#include "ui/toolkit/toolkit.hpp"

namespace nimbrel::testing {

// Shows `form` and waits until it is the active window, as a user would find it.
[[nodiscard]] inline bool ShowActive(TForm& form) {
  form.Show();
  return QTest::qWaitForWindowActive(&form);
}

// The centre of `widget` in its own coordinates, where a test clicks it.
inline QPoint Centre(const QWidget& widget) { return widget.rect().center(); }

// Replaces the text of `field` as a user does: a click into it, Ctrl+A, then the text typed (or
// Delete for no text).
inline void Type(QLineEdit* field, const QString& text) {
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) {
    QTest::keyClick(field, Qt::Key_Delete);
  } else {
    QTest::keyClicks(field, text);
  }
}

// Whether `line` shows in `window` right under `field`: below its bottom edge by no more than
// the field's own height, where the eye finds a field's message, and overlapping it across.
inline bool RightUnder(const QWidget* field, const QWidget* line, const QWidget* window) {
  if (field == nullptr || line == nullptr || !line->isVisible()) return false;
  const QRect f(field->mapTo(window, QPoint(0, 0)), field->size());
  const QRect l(line->mapTo(window, QPoint(0, 0)), line->size());
  return l.top() > f.bottom() && l.top() - f.bottom() <= f.height() && l.left() < f.right() &&
         l.right() > f.left();
}

// A left click on `button`.
inline void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// The control of type T named `name` inside `parent`, as a test finds a control by its object
// name. One that is not there ends the run at once, naming the control and the line that asked
// for it, rather than leaving the test to crash on a null pointer. T need not declare Q_OBJECT:
// the search is then by name among the QWidgets, which is enough where names are unique.
template <typename T>
T* Child(const QObject& parent, const char* name,
         std::source_location where = std::source_location::current()) {
  T* child = parent.findChild<T*>(QString::fromUtf8(name));
  if (child == nullptr) {
    qFatal("%s:%u: no control named %s in %s", where.file_name(), where.line(), name,
           qPrintable(parent.objectName()));
  }
  return child;
}

// Clicks the item `text` of the menu that pops up while `open` runs (a click on a menu button, a
// context-menu event); false when no such item is there, and the menu is then closed.
template <typename Open>
bool ChooseFromPopup(const QString& text, Open&& open) {
  bool found = false;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    for (QAction* action : menu->actions()) {
      if (action->text() == text) {
        found = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return;
      }
    }
    menu->close();
  });
  open();
  QApplication::processEvents();
  return found;
}

}  // namespace nimbrel::testing
