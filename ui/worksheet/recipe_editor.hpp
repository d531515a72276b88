// SPDX-License-Identifier: MIT
#pragma once
// The editor of one state's recipe, opened from the state list: a computed state's mode and
// values, a mix's fresh-air fraction or flows, an ε line's ε and target, a process step's end and
// values (its kind and start stay). 确定 hands the recipe to
// the worksheet, which computes the state and every state built on it again as one undo step.

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace nimbrel {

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

  // Reads the fields and gives the worksheet the recipe, then closes; a field that holds no
  // number keeps the dialog open and says which, in the result line, changing nothing.
  void accept() override;

 private:
  void ShowModeLabels();

  Worksheet& worksheet_;
  int row_;
  QComboBox* mode_ = nullptr;    // a computed state's mode
  QLineEdit* first_ = nullptr;   // its first value, a mix's first amount, an ε line's ε
  QLineEdit* second_ = nullptr;  // its second value, a mix's second amount, the target value
  QLabel* firstLabel_ = nullptr;
  QLabel* secondLabel_ = nullptr;
  QRadioButton* toHumidity_ = nullptr;  // an ε line's target
  QRadioButton* toTempDifference_ = nullptr;
  bool byFraction_ = false;  // a mix by fresh-air fraction: one field, x
  // A process step's end: a choice of two where its kind has one, and the end's value.
  QRadioButton* endFirst_ = nullptr;
  QRadioButton* endSecond_ = nullptr;
  QLineEdit* endValue_ = nullptr;
  QLabel* endValueLabel_ = nullptr;
  QLabel* result_ = nullptr;
};

}  // namespace nimbrel
