// SPDX-License-Identifier: MIT
#pragma once
// The message box of the default error report.

#include <QMessageBox>
#include <exception>
#include <string>

namespace nimbrel {

// The text of the error box for `error`: its message, with a full stop appended when the message
// is not empty and its last character sorts after "." (so "abc" gets one, "abc." and "abc!" do
// not). A multi-byte character is judged by its lead byte, which in UTF-8 always sorts after ".",
// as every continuation byte does.
std::string ErrorBoxText(const std::exception& error);

// A message box with `caption`, `text` (plain text, never read as markup), a stop icon and one OK
// button, which is the default button, so Enter closes the box. As the system's own message
// boxes do, Ctrl+C puts the box's content on the clipboard as plain text (see CopyText).
class TErrorBox : public QMessageBox {
 public:
  TErrorBox(const std::string& caption, const std::string& text, QWidget* parent = nullptr);

  // The clipboard text of Ctrl+C: caption, text and button caption, each on a line of its own
  // between lines of 27 hyphens, every line ended by "\n".
  QString CopyText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace nimbrel
