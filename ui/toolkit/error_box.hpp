#pragma once
// The message box of the default error report.

#include <QMessageBox>
#include <string>

namespace nimbrel {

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
