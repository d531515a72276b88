// SPDX-License-Identifier: MIT
#include "ui/toolkit/error_box.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace nimbrel {

std::string ErrorBoxText(const std::exception& error) {
  std::string text = error.what();
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
    text += '.';
  }
  return text;
}

TErrorBox::TErrorBox(const std::string& caption, const std::string& text, QWidget* parent)
    : QMessageBox(parent) {
  setWindowTitle(QString::fromStdString(caption));
  setTextFormat(Qt::PlainText);
  setText(QString::fromStdString(text));
  setIcon(QMessageBox::Critical);
  setStandardButtons(QMessageBox::Ok);
  setDefaultButton(QMessageBox::Ok);
  setWindowModality(Qt::ApplicationModal);
}

QString TErrorBox::CopyText() const {
  const QString rule = QStringLiteral("---------------------------\n");
  QString okCaption = button(QMessageBox::Ok)->text();
  okCaption.remove(u'&');  // a mnemonic marker is not part of what the user reads
  return rule + windowTitle() + u'\n' + rule + text() + u'\n' + rule + okCaption + u'\n' + rule;
}

void TErrorBox::keyPressEvent(QKeyEvent* event) {
  // QMessageBox has a Ctrl+C of its own, but it pads the button captions with blanks; ours
  // gives each part its own line.
  if (event->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(CopyText());
    event->accept();
    return;
  }
  QMessageBox::keyPressEvent(event);
}

}  // namespace nimbrel
