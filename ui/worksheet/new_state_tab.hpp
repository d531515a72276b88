// SPDX-License-Identifier: MIT
#pragma once
// The tool panel's 新状态 tab: a state of moist air from any two of seven quantities
// (calc/pairs.hpp), added to the worksheet at the pressure in use with the two quantities as its
// recipe, so that it follows a later change of the pressure. Also the quantities' names and the
// reading of their values, which the recipe editor shares.

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "calc/pairs.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nimbrel {

class Worksheet;

// The quantities in the order the pickers offer them.
inline constexpr std::array<Quantity, 7> kPairQuantities = {
    Quantity::DryBulb,       Quantity::WetBulb,  Quantity::DewPoint,  Quantity::RelativeHumidity,
    Quantity::HumidityRatio, Quantity::Enthalpy, Quantity::SpecVolume};

// A quantity's name as a field's messages give it ("干球温度 t"), and as a field's label gives it,
// with its unit ("干球温度 t (℃)"; the relative humidity with the rule it is read by).
QString QuantityName(Quantity quantity);
QString QuantityLabel(Quantity quantity);

// The value of `quantity` typed into a field, in Quantity's unit. A relative humidity is read by
// the main window's rule: 1 and below a fraction, above 1 a percentage (ReadPercent); the others
// as typed (ReadNumber). Refused as those refuse, naming the field by QuantityName.
double ReadQuantityValue(Quantity quantity, const QString& text);

class TNewStateTab : public QWidget {
 public:
  // Adds to `worksheet` (which must outlive the tab) at the pressure `pressurePa` gives (Pa), read
  // at each 添加.
  TNewStateTab(Worksheet& worksheet, std::function<double()> pressurePa, QWidget* parent = nullptr);

  QComboBox* FirstQuantity() const { return firstQuantity_; }
  QLineEdit* FirstValue() const { return firstValue_; }
  QComboBox* SecondQuantity() const { return secondQuantity_; }
  QLineEdit* SecondValue() const { return secondValue_; }
  QLineEdit* StateName() const { return name_; }
  QPushButton* AddButton() const { return add_; }
  QLabel* Result() const { return result_; }

  // 添加: the state SolveFromPair gives for the two quantities and values at the pressure in use,
  // added with that recipe and the name typed as one undo step, and kStateAddedText in the result
  // line; or the refusal there, word for word, and nothing changed.
  void Add();

 private:
  Worksheet& worksheet_;
  std::function<double()> pressurePa_;
  QComboBox* firstQuantity_;
  QLineEdit* firstValue_;
  QComboBox* secondQuantity_;
  QLineEdit* secondValue_;
  QLineEdit* name_;
  QPushButton* add_;
  QLabel* result_;
};

}  // namespace nimbrel
