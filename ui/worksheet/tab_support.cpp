// SPDX-License-Identifier: MIT
#include "ui/worksheet/tab_support.hpp"

#include <QLineEdit>
#include <limits>

#include "calc/number_text.hpp"
#include "faults/errors.hpp"
#include "process/process.hpp"
#include "ui/worksheet/figure_field.hpp"
#include "ui/worksheet/message_line.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

// The row must be one of the worksheet's rows, since it indexes States() directly; a state in row
// 2 named C gives "3 C", and one without a name gives "3".
QString StateAddedText(const Worksheet& worksheet, int row) {
  return QString::fromUtf8(kStateAddedText)
      .arg(StateCaption(worksheet.States()[static_cast<std::size_t>(row)], row));
}

QString PanelMessage(const std::exception& error) { return RefusalText(error); }

void ShowResult(QLabel* line, const QString& text, bool refused) {
  // An empty style sheet gives the line back its usual text colour after a refusal turned it red.
  line->setStyleSheet(refused ? "color: #c00000;" : "");
  line->setText(text);
}

namespace {

// The field's text as a number in extended precision, or the field's own refusal.
long double ParseField(const QString& text, const QString& name) {
  const QString typed = text.trimmed();
  // A field holding only blanks counts as empty, not as text that is no number.
  if (typed.isEmpty())
    throw EConvertError(QString::fromUtf8(kFieldEmptyText).arg(name).toStdString());
  try {
    return ParseNumberText(text.toStdString());
  } catch (const EConvertError&) {
    // The parser's own message is dropped, and the field's name and its trimmed text are quoted
    // instead.
    throw EConvertError(QString::fromUtf8(kFieldNotANumberText).arg(name, typed).toStdString());
  }
}

// `value` stored to a double, or the field's refusal beyond the double range.
double StoreField(long double value, const QString& text, const QString& name) {
  try {
    return StoreAsDouble(value);
  } catch (const EOverflow&) {
    // Only an EOverflow from storing becomes the field's out-of-range refusal; the value parsed
    // fine but has no double.
    throw EConvertError(
        QString::fromUtf8(kFieldOutOfRangeText).arg(name, text.trimmed()).toStdString());
  }
}

}  // namespace

double ReadNumber(const QString& text, const QString& name) {
  return StoreField(ParseField(text, name), text, name);
}

double ReadPercent(const QString& text, const QString& name) {
  const long double value = ParseField(text, name);
  // The division is done in long double and rounded to a double once. For example, "20" gives 0.2,
  // "1" stays 1 (100 %), and "1.5" gives 0.015.
  return StoreField(value > 1 ? value / 100 : value, text, name);
}

double ReadFreshAirFraction(const QString& text, const QString& name) {
  const double x = ReadPercent(text, name);
  RequireFreshAirFraction(x);
  return x;
}

double ReadHeatMoistureRatio(const QString& text, const QString& name) {
  // Lowercasing lets "INF" and "Inf" match "inf"; "∞" is unchanged by it.
  const QString trimmed = text.trimmed().toLower();
  for (const QString& infinity : {QStringLiteral("∞"), QStringLiteral("inf")}) {
    if (trimmed == infinity || trimmed == u'+' + infinity) {
      return std::numeric_limits<double>::infinity();
    }
    // Both the ASCII hyphen and U+2212 give minus infinity.
    if (trimmed == u'-' + infinity || trimmed == u'−' + infinity) {
      return -std::numeric_limits<double>::infinity();
    }
  }
  return ReadNumber(text, name);
}

double ReadField(const QLineEdit* field, const QString& name) {
  // While the field still shows a figure put there by ShowFigure, the unrounded value behind it is
  // returned and the text is not parsed.
  if (const std::optional<double> kept = KeptFigure(field)) return *kept;
  return ReadNumber(field->text(), name);
}

double ReadPercentField(const QLineEdit* field, const QString& name) {
  if (const std::optional<double> kept = KeptFigure(field)) return *kept;
  return ReadPercent(field->text(), name);
}

QString FixedText(double value, int decimals) {
  // The precision is 15, where the table's cells use 8.
  return QString::fromStdString(FormatFixed(value, 15, decimals));
}

QLineEdit* MakeField(QWidget* parent, const char* name, const QString& text) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(name);
  return edit;
}

QLabel* MakeFigureLines(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QLabel* MakeResultLine(QWidget* parent, const char* name, int lines) {
  auto* label = new TMessageLine(lines, parent);
  label->setObjectName(name);
  return label;
}

}  // namespace nimbrel
