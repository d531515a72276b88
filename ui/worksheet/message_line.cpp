// SPDX-License-Identifier: MIT
#include "ui/worksheet/message_line.hpp"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

namespace nimbrel {

namespace {

// The most of a message the tooltip shows, in UTF-16 code units.
constexpr qsizetype kMaxToolTipLength = 2000;

// The text laid out in `width` pixels of `font`, in at most `maxLines` lines; `elided` tells
// whether some of it did not fit.
QStringList WrapLines(const QString& text, const QFont& font, int width, int maxLines,
                      bool* elided) {
  QStringList lines;
  *elided = false;
  if (text.isEmpty() || width <= 0) return lines;
  // No character is narrower than a pixel, so `maxLines` lines of `width` pixels show at most
  // that many characters: only those are laid out, whatever the message's length.
  const qsizetype shown = static_cast<qsizetype>(maxLines) * width + 1;
  const bool cut = text.size() > shown;
  // A message's own line breaks are kept; a Chinese sentence has no blanks, so it may break
  // between any two characters.
  QString flat = cut ? text.left(shown) : text;
  flat.replace(u'\n', QChar::LineSeparator);
  QTextLayout layout(flat, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (lines.size() + 1 == maxLines && line.textStart() + line.textLength() < flat.size()) {
      // The last line there is room for takes the rest of the text, cut to fit.
      const QString rest = flat.mid(line.textStart()).replace(QChar::LineSeparator, u' ');
      lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
      *elided = true;
      break;
    }
    lines << flat.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
  }
  layout.endLayout();
  if (cut && !*elided && !lines.isEmpty()) {
    // What was left out of the layout is still there: the last line says so.
    lines.back() = QFontMetrics(font).elidedText(lines.back() + u'…', Qt::ElideRight, width);
    if (!lines.back().endsWith(u'…')) lines.back() += u'…';
    *elided = true;
  }
  return lines;
}

}  // namespace

TMessageLine::TMessageLine(int lines, QWidget* parent) : QLabel(parent), lines_(lines) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setTextFormat(Qt::PlainText);
  FixHeight();
}

void TMessageLine::FixHeight() {
  const QMargins margins = contentsMargins();
  setFixedHeight(fontMetrics().lineSpacing() * lines_ + margins.top() + margins.bottom());
}

QStringList TMessageLine::ShownLines() const {
  bool elided = false;
  return WrapLines(text(), font(), contentsRect().width(), lines_, &elided);
}

bool TMessageLine::Elided() const {
  bool elided = false;
  WrapLines(text(), font(), contentsRect().width(), lines_, &elided);
  return elided;
}

QSize TMessageLine::sizeHint() const {
  // Narrow: the line takes the width its neighbours leave and never widens the window.
  return {fontMetrics().averageCharWidth() * 10, height()};
}

QSize TMessageLine::minimumSizeHint() const { return sizeHint(); }

bool TMessageLine::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    if (Elided()) {
      // A tooltip lays its text out whole: a message of millions of characters is shown in part.
      const QString whole = text();
      QToolTip::showText(
          help->globalPos(),
          whole.size() > kMaxToolTipLength ? whole.left(kMaxToolTipLength) + u'…' : whole, this);
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return QLabel::event(event);
}

void TMessageLine::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) FixHeight();
  QLabel::changeEvent(event);
}

void TMessageLine::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QRect area = contentsRect();
  const int lineHeight = fontMetrics().lineSpacing();
  const QStringList lines = ShownLines();
  for (int i = 0; i < lines.size(); ++i) {
    const QRect line(area.left(), area.top() + i * lineHeight, area.width(), lineHeight);
    style()->drawItemText(&painter, line, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                          lines[i], foregroundRole());
  }
}

void TMessageLine::contextMenuEvent(QContextMenuEvent* event) {
  if (text().isEmpty()) {
    event->ignore();
    return;
  }
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const QString message = text();
  connect(menu->addAction(QStringLiteral("复制")), &QAction::triggered, menu,
          [message] { QApplication::clipboard()->setText(message); });
  menu->popup(event->globalPos());
  event->accept();
}

}  // namespace nimbrel
