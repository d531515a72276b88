#include "ui/toolkit/graphics.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

namespace nimbrel {

QColor ToQColor(TColor color) {
  if (color.isSystem) return QApplication::palette().color(color.role);
  return QColor::fromRgba(color.rgb);
}

QFont ToQFont(const TFont& font) {
  QFont result(QString::fromStdString(font.name));
  result.setPixelSize(font.height);
  return result;
}

void ApplyFont(QWidget& widget, const TFont& font) {
  widget.setFont(ToQFont(font));
  ApplyFontColor(widget, font.color);
}

void ApplyFontColor(QWidget& widget, TColor color) {
  // One font colour stands for all text roles: labels and radio items draw with WindowText,
  // buttons with ButtonText, edits and memos with Text.
  QPalette palette = widget.palette();
  const QColor qcolor = ToQColor(color);
  for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
    palette.setColor(QPalette::All, role, qcolor);
  }
  widget.setPalette(palette);
}

void ApplyBackground(QWidget& widget, TColor color) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::All, QPalette::Window, ToQColor(color));
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

TDesignScale TDesignScale::ForFont(const QFont& formFont) {
  // The text height is the font's full cell: ascent plus descent, as the platform measured it.
  return TDesignScale(QFontMetrics(formFont).height());
}

int TDesignScale::operator()(int designPixels) const {
  const long long product = static_cast<long long>(designPixels) * textHeight_;
  const long long half = kDesignTextHeight / 2;
  const long long rounded = product >= 0 ? (product + half) / kDesignTextHeight
                                         : -((-product + half) / kDesignTextHeight);
  return static_cast<int>(rounded);
}

}  // namespace nimbrel
