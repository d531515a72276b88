// SPDX-License-Identifier: MIT
#include "ui/worksheet/figure_field.hpp"

#include <QLineEdit>
#include <QVariant>

#include "worksheet/figures.hpp"

namespace nimbrel {

namespace {

// The text shown and the value behind it ride on the field itself, so every tab and dialog reads
// its fields the same way without a widget class of their own.
constexpr const char* kShownProperty = "nimbrelFigureText";
constexpr const char* kValueProperty = "nimbrelFigureValue";

}  // namespace

void ShowFigure(QLineEdit* field, double value, int decimals) {
  const QString text = FigureText(value, decimals);
  field->setText(text);
  field->setProperty(kShownProperty, text);
  field->setProperty(kValueProperty, value);
}

void ShowTyped(QLineEdit* field, const QString& text) {
  field->setText(text);
  field->setProperty(kShownProperty, QVariant());
  field->setProperty(kValueProperty, QVariant());
}

std::optional<double> KeptFigure(const QLineEdit* field) {
  const QVariant shown = field->property(kShownProperty);
  if (!shown.isValid() || field->text().trimmed() != shown.toString()) return std::nullopt;
  return field->property(kValueProperty).toDouble();
}

}  // namespace nimbrel
