// SPDX-License-Identifier: MIT
#pragma once
// The editor of one state's recipe, opened from the state list: a computed state's mode and
// values, a state of two quantities its quantities and values, a mix's fresh-air fraction or
// flows, an ε line's ε and target, a process step's end and values (its kind and start stay), a
// system design's inputs (for every state of the design at once). 确定 first tries the recipe
// (JudgeRecipe): one that gives no air is refused with the reason under the field at fault, and
// nothing changes; otherwise the worksheet computes the state and every state built on it again as
// one undo step. Another mode, or another quantity of a pair, fills its fields with the state's
// own values of what they ask for.

#include <QDialog>
#include <QString>

#include "worksheet/recipe_check.hpp"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace nimbrel {

class TDesignInputs;
class Worksheet;

// A field that holds no number: %1 the field's label.
inline constexpr const char* kRecipeNotANumberText = "“%1”中不是数字，请输入数字。";
// The dialog's title: %1 the state's caption ("3 C").
inline constexpr const char* kRecipeEditorTitle = "修改状态 %1";

// The text a recipe's number is shown in: the shortest that reads back to the same double, with
// the program's decimal mark; "∞", "+∞" is never needed here but "−∞" and "∞" are written for ε.
QString RecipeNumberText(double value);

class TRecipeEditor : public QDialog {
 public:
  // For the state in `row` of `worksheet`, which must outlive the dialog.
  TRecipeEditor(Worksheet& worksheet, int row, QWidget* parent = nullptr);

  // Reads the fields and gives the worksheet the recipe, then closes. A field that holds no
  // number, or a recipe that gives no air, keeps the dialog open and says why in the result line
  // (RecipeResult), right under the field at fault (at the foot when no one field is), changing
  // nothing.
  void accept() override;

 private:
  void ShowModeLabels();
  // Fills a computed state's fields for the mode chosen: its recipe's own values in its own mode,
  // the state's values of the quantities another mode asks for (ModeValues).
  void FillModeValues();
  // The field that holds `field`'s value; null for none.
  QWidget* FieldOf(RecipeField field) const;
  // Shows `reason` in the result line under `field`, or at the foot for none.
  void ShowFault(QWidget* field, const QString& reason);

  Worksheet& worksheet_;
  int row_;
  QComboBox* mode_ = nullptr;    // a computed state's mode
  QLineEdit* first_ = nullptr;   // its first value, a mix's first amount, an ε line's ε
  QLineEdit* second_ = nullptr;  // its second value, a mix's second amount, the target value
  QLabel* firstLabel_ = nullptr;
  QLabel* secondLabel_ = nullptr;
  QComboBox* firstQuantity_ = nullptr;   // a state of two quantities: the first
  QComboBox* secondQuantity_ = nullptr;  // and the second
  QRadioButton* toHumidity_ = nullptr;   // an ε line's target
  QRadioButton* toTempDifference_ = nullptr;
  bool byFraction_ = false;  // a mix by fresh-air fraction: one field, x
  // A process step's end: a choice of two where its kind has one, and the end's value.
  QRadioButton* endFirst_ = nullptr;
  QRadioButton* endSecond_ = nullptr;
  QLineEdit* endValue_ = nullptr;
  QLabel* endValueLabel_ = nullptr;
  QLabel* result_ = nullptr;
  QFormLayout* faultForm_ = nullptr;       // the form whose row the result line is under, if any
  TDesignInputs* designInputs_ = nullptr;  // a state of a system design: the design's inputs
};

}  // namespace nimbrel
