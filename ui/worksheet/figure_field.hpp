// SPDX-License-Identifier: MIT
#pragma once
// A field that shows a figure rounded for reading and keeps the exact value behind it: reading the
// field while its text is still the one shown gives the exact value back, so a field the user only
// passed through changes nothing; a text the user typed is read as typed.

#include <QString>
#include <optional>

class QLineEdit;

namespace nimbrel {

// Shows `value` in `field` as FigureText(value, decimals) (worksheet/figures.hpp) and keeps
// `value` behind that text.
void ShowFigure(QLineEdit* field, double value, int decimals);

// Puts `text` in `field` as typed, with no value kept behind it.
void ShowTyped(QLineEdit* field, const QString& text);

// The value kept behind the field's text: the one ShowFigure kept, while the field still shows
// the text it showed (blanks around it aside); nothing once the text was changed.
std::optional<double> KeptFigure(const QLineEdit* field);

}  // namespace nimbrel
