// SPDX-License-Identifier: MIT
// Writes what Nimbrel's main window shows, widget by widget, as the table the plain window of the
// start-up benchmark is built from (plain_window.cpp, main_window_texts.inc): for every widget its
// parent, its kind as plain Qt has it, its geometry, font, colours and text (or picture file).
// Run it again when the main window changes:
//
//   QT_QPA_PLATFORM=offscreen build/perf/bench/dump_main_window > bench/main_window_texts.inc

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "ui/main/air.hpp"
#include "ui/toolkit/application.hpp"
#include "ui/toolkit/controls.hpp"

namespace {

// A C++ string literal of `text`, its bytes as UTF-8 with every byte outside plain ASCII escaped.
std::string Literal(const QString& text) {
  std::string out = "\"";
  for (const char c : text.toUtf8().toStdString()) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\') {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\x%02X\" \"", b);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const char* KindOf(const QWidget* w) {
  if (dynamic_cast<const nimbrel::TPanel*>(w)) return "Kind::Panel";
  if (qobject_cast<const QStatusBar*>(w)) return "Kind::StatusBar";
  if (qobject_cast<const QPlainTextEdit*>(w)) return "Kind::Memo";
  if (qobject_cast<const QLineEdit*>(w)) return "Kind::Edit";
  if (qobject_cast<const QGroupBox*>(w)) return "Kind::Group";
  if (qobject_cast<const QRadioButton*>(w)) return "Kind::Radio";
  if (qobject_cast<const QPushButton*>(w)) return "Kind::Button";
  if (qobject_cast<const QLabel*>(w)) return "Kind::Label";
  return "Kind::Box";
}

QString TextOf(const QWidget* w) {
  if (auto* p = dynamic_cast<const nimbrel::TPanel*>(w))
    return QString::fromStdString(p->Caption());
  if (auto* s = dynamic_cast<const nimbrel::TStatusBar*>(w)) {
    return QString::fromStdString(s->SimpleText());
  }
  if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return m->toPlainText();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  return {};
}

}  // namespace

int main(int /*argc*/, char** argv) {
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication qt(qtArgc, qtArgv);
  nimbrel::TApplication application;
  nimbrel::TForm1 form;
  form.show();
  QApplication::processEvents();
  std::map<const QWidget*, int> index{{&form, -1}};
  std::printf("// Written by bench/dump_main_window from Nimbrel's main window; do not edit.\n");
  std::printf(
      "// parent, kind, x, y, width, height, font family, pixel size, bold, text colour, "
      "background, checked, picture, text\n");
  int next = 0;
  const std::function<void(const QWidget*)> walk = [&](const QWidget* parent) {
    for (QObject* child : parent->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (w == nullptr || !w->isVisible() || w->isWindow()) continue;
      // A line edit's or a memo's own inner widgets are plain Qt's too: not repeated.
      if (qobject_cast<const QPlainTextEdit*>(parent) || qobject_cast<const QLineEdit*>(parent) ||
          qobject_cast<const QStatusBar*>(parent) || qobject_cast<const QAbstractButton*>(parent))
        continue;
      index[w] = next++;
      const QRect g = w->geometry();
      const QFont f = w->font();
      const auto* radio = qobject_cast<const QRadioButton*>(w);
      const auto* label = qobject_cast<const QLabel*>(w);
      const auto* button = qobject_cast<const QAbstractButton*>(w);
      const bool picture = (label != nullptr && !label->pixmap().isNull()) ||
                           (button != nullptr && !button->icon().isNull());
      std::printf("{%d, %s, %d, %d, %d, %d, %s, %d, %s, 0x%08X, 0x%08X, %s, %s, %s},\n",
                  index[parent], KindOf(w), g.x(), g.y(), g.width(), g.height(),
                  Literal(f.family()).c_str(), QFontInfo(f).pixelSize(),
                  f.bold() ? "true" : "false", w->palette().color(w->foregroundRole()).rgba(),
                  w->autoFillBackground() ? w->palette().color(w->backgroundRole()).rgba() : 0U,
                  radio != nullptr && radio->isChecked() ? "true" : "false",
                  picture ? "true" : "false", Literal(TextOf(w)).c_str());
      walk(w);
    }
  };
  walk(&form);
  return 0;
}
