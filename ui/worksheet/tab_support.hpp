// SPDX-License-Identifier: MIT
#pragma once
// What the tool panel's tabs share: the reading of the numbers typed into their fields, the
// result line each step reports in, the messages more than one tab gives, and the small widgets
// their pages are made of.

#include <QLabel>
#include <QString>
#include <exception>

#include "worksheet/recipes.hpp"

class QLineEdit;
class QWidget;

namespace nimbrel {

class Worksheet;

// In kStateAddedText %1 is the new state's label ("3 C").
inline constexpr const char* kNoStatesText = "列表中还没有状态：请先计算或导入状态。";
inline constexpr const char* kStateAddedText = "已添加状态 %1。";

// kStateAddedText for the state at `row` of `worksheet`, as a step reports the state it added.
QString StateAddedText(const Worksheet& worksheet, int row);

// How a percent field reads what is typed (ReadPercent), for its tooltip.
inline const QString kPercentRule =
    QStringLiteral("1 及以下按小数读（0.2 即 20 %），大于 1 按百分数读（20 即 20 %）");

// A field a tab cannot read: %1 the field's name as its label gives it ("新风比"), %2 the text
// as typed, without the blanks around it.
inline constexpr const char* kFieldEmptyText = "请输入%1。";
inline constexpr const char* kFieldNotANumberText = "%1“%2”不是数字。";
inline constexpr const char* kFieldOutOfRangeText = "%1“%2”超出了数值范围。";
// The message a tab shows for an error a step threw: RefusalText (worksheet/recipes.hpp).
QString PanelMessage(const std::exception& error);

// A result line shows what was done in the text colour and a refusal in red.
void ShowResult(QLabel* line, const QString& text, bool refused);

// Runs one step of a tab: its outcome, or the reason it failed, goes into `line`. The reason
// is the error's own message: the line sits beside the fields it is about, so no box is opened.
template <typename Step>
void RunStep(QLabel* line, Step&& step) {
  try {
    ShowResult(line, step(), false);
  } catch (const std::exception& e) {
    ShowResult(line, PanelMessage(e), true);
  } catch (...) {
    ShowResult(line, QString::fromUtf8(kInternalErrorText), true);
  }
}

// Reads a number typed into the tab field named `name` as the main window reads its fields
// (the program's decimal mark). Throws EConvertError with kFieldEmptyText for a field left empty
// (or blank), kFieldNotANumberText for any other text that is not a number and
// kFieldOutOfRangeText beyond the double range.
double ReadNumber(const QString& text, const QString& name);
// A share typed into a tab field, as a fraction, by the main window's rule for a relative
// humidity: a value of 1 and below is already a fraction ("0.2"), a value above 1 a percentage
// ("20"), divided by 100 in extended precision and rounded to a double once. Read, and refused,
// as ReadNumber does.
double ReadPercent(const QString& text, const QString& name);
// ReadNumber and ReadPercent of a field's text; while the field still shows a figure ShowFigure
// put there (figure_field.hpp), the exact value kept behind it (for a percent field, the fraction
// kept), so a field the user passed through without a change keeps every digit.
double ReadField(const QLineEdit* field, const QString& name);
double ReadPercentField(const QLineEdit* field, const QString& name);
// A fresh-air fraction of a mix typed into a field: read as ReadPercent reads a share, and
// refused unless 0 < x <= 1 (RequireFreshAirFraction's EImpossibleState, the rule a design's
// fraction meets inside the design).
double ReadFreshAirFraction(const QString& text, const QString& name);
// As ReadNumber, and also "∞", "+∞", "-∞" and "−∞" (U+2212), or "inf" in their place in any
// letter case, for the infinite heat-moisture ratios of a purely sensible process.
double ReadHeatMoistureRatio(const QString& text, const QString& name);

// `value` with `decimals` digits after the program's decimal mark, as the tabs show figures.
QString FixedText(double value, int decimals);

// The pieces of a tab's page, each under its object name `name`: a field holding `text`; lines of
// figures, as many as they take (only empty space lies below them); a result line, which shows a
// message of any length in `lines` lines of fixed height, so nothing below it moves.
QLineEdit* MakeField(QWidget* parent, const char* name, const QString& text = {});
QLabel* MakeFigureLines(QWidget* parent, const char* name);
QLabel* MakeResultLine(QWidget* parent, const char* name, int lines = 2);

}  // namespace nimbrel
