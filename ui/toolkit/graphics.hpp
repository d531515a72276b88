// SPDX-License-Identifier: MIT
#pragma once
// Colours, fonts and the design scale of the form toolkit.
//
// A form is designed in pixels for a 96 ppi screen on which its font has a text height of 13.
// Qt already maps our logical pixels to the screen's density (its device pixel ratio), which
// stands for the first half of that rule, the scaling of the font by the screen's setting; the
// second half is ours: when the form font's text height is not 13 on this system, every
// designed position and size is scaled by textHeight / 13.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRgb>
#include <string>

class QWidget;

namespace nimbrel {

// A colour as the forms name it: either a fixed RGB value or one of the system's colours, which
// is looked up in the application palette whenever it is applied.
struct TColor {
  bool isSystem = false;
  QPalette::ColorRole role = QPalette::NoRole;  // the palette role of a system colour
  QRgb rgb = 0;                                 // the value of a fixed colour

  friend constexpr bool operator==(const TColor&, const TColor&) = default;
};

inline constexpr TColor clBtnFace{true, QPalette::Button, 0};
inline constexpr TColor clWindowText{true, QPalette::WindowText, 0};
inline constexpr TColor clGreen{false, QPalette::NoRole, 0xff008000u};
inline constexpr TColor clOlive{false, QPalette::NoRole, 0xff808000u};
inline constexpr TColor clBlue{false, QPalette::NoRole, 0xff0000ffu};

// The RGB value of `color` now: a fixed colour as it stands, a system colour from the
// application palette of the moment.
QColor ToQColor(TColor color);

// A font as the forms give it. `name` is the family name as the forms spell it (UTF-8); the
// Windows names are mapped onto installed fonts by TApplication. `height` is the character height
// in pixels (not points), so the same text takes the same number of pixels on every screen.
struct TFont {
  std::string name{};
  int height = 11;  // pixels
  TColor color = clWindowText;
};

// The Qt font for `font`: its family (as TApplication maps the Windows names) and pixel size, no
// style; characters the family lacks are drawn in the face that "宋体" maps to.
QFont ToQFont(const TFont& font);

// Gives `widget` the font's family and size and paints every text role of its palette (window,
// button and edit text) in the font's colour. Children without a font of their own inherit both,
// as they inherit the parent's font on the platform the forms were designed for.
void ApplyFont(QWidget& widget, const TFont& font);

// Sets the colour of the text role `role` of `widget`'s palette, leaving the family and size.
void ApplyFontColor(QWidget& widget, TColor color);

// Fills `widget`'s background with `color`.
void ApplyBackground(QWidget& widget, TColor color);

// The design scale: designed pixels times textHeight / 13, rounded to nearest.
class TDesignScale {
 public:
  static constexpr int kDesignTextHeight = 13;

  // The scale for a form whose font is `formFont` on this system.
  static TDesignScale ForFont(const QFont& formFont);
  explicit constexpr TDesignScale(int textHeight = kDesignTextHeight) : textHeight_(textHeight) {}

  constexpr int TextHeight() const { return textHeight_; }
  // `designPixels` at this scale, rounded half away from zero.
  int operator()(int designPixels) const;

 private:
  int textHeight_;
};

}  // namespace nimbrel
