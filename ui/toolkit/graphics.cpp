// SPDX-License-Identifier: MIT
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
  // The face itself first, then the Song face for the characters it lacks: a Latin face draws
  // Chinese text in Song, as the system the forms were designed for links its Latin faces to
  // 宋体. Named explicitly, this is also the only Chinese font a window has to load, where
  // fontconfig's own fallback search would pick a second one.
  QFont result;
  result.setFamilies({QFont::substitute(QString::fromStdString(font.name)),
                      QFont::substitute(QStringLiteral("宋体"))});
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
