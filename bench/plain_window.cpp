// SPDX-License-Identifier: MIT
// The floor of start-up that Nimbrel is measured against: plain Qt widgets showing what the main
// window shows (its texts, in its fonts and colours, at its places; the table main_window_texts.inc
// is written from the real window by dump_main_window), with no toolkit of Nimbrel's, no worksheet,
// no calculation and no About box behind them. Built only with the first-frame probe
// (first_frame_probe.hpp), by the same compiler flags as Nimbrel's probe build.

#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QWidget>
#include <vector>

#include "first_frame_probe.hpp"

namespace {

enum class Kind { Box, Panel, Label, Edit, Memo, Group, Radio, Button, StatusBar };

struct Shown {
  int parent;  // an earlier row, or -1 for the window
  Kind kind;
  int x, y, width, height;
  const char* family;
  int pixelSize;
  bool bold;
  unsigned text;        // QRgb
  unsigned background;  // QRgb, 0: the parent's
  bool checked;
  bool picture;  // a picture the table does not carry: left out
  const char* words;
};

constexpr Shown kShown[] = {
#include "main_window_texts.inc"
};

QWidget* Make(const Shown& s, QWidget* parent) {
  const QString words = QString::fromUtf8(s.words);
  switch (s.kind) {
    case Kind::Label:
      return new QLabel(words, parent);
    case Kind::Panel: {
      auto* panel = new QLabel(words, parent);
      panel->setAlignment(Qt::AlignCenter);
      panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      return panel;
    }
    case Kind::Edit:
      return new QLineEdit(words, parent);
    case Kind::Memo:
      return new QPlainTextEdit(words, parent);
    case Kind::Group:
      return new QGroupBox(words, parent);
    case Kind::Radio: {
      auto* radio = new QRadioButton(words, parent);
      radio->setChecked(s.checked);
      return radio;
    }
    case Kind::Button:
      return new QPushButton(words, parent);
    case Kind::StatusBar: {
      auto* bar = new QStatusBar(parent);
      bar->showMessage(words);
      return bar;
    }
    case Kind::Box:
      break;
  }
  return new QWidget(parent);
}

}  // namespace

int main(int /*argc*/, char** argv) {
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication application(qtArgc, qtArgv);
  // The same faces as Nimbrel's: the names its forms use, found as the same installed fonts.
  QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"));
  QFont::insertSubstitution(QStringLiteral("楷体_GB2312"), QStringLiteral("AR PL UKai CN"));
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
  QWidget window;
  window.setWindowTitle(QStringLiteral("Nimbrel"));
  window.resize(433, 356);
  window.move(230, 106);
  std::vector<QWidget*> made;
  for (const Shown& s : kShown) {
    QWidget* w = Make(s, s.parent < 0 ? &window : made[static_cast<std::size_t>(s.parent)]);
    w->setGeometry(s.x, s.y, s.width, s.height);
    QFont font(QString::fromUtf8(s.family));
    font.setPixelSize(s.pixelSize);
    font.setBold(s.bold);
    w->setFont(font);
    QPalette palette = w->palette();
    palette.setColor(w->foregroundRole(), QColor::fromRgba(s.text));
    if (s.background != 0) {
      palette.setColor(w->backgroundRole(), QColor::fromRgba(s.background));
      w->setAutoFillBackground(true);
    }
    w->setPalette(palette);
    made.push_back(w);
  }
  nimbrel::bench::ReportFirstFrame(window);
  window.show();
  return QApplication::exec();
}
