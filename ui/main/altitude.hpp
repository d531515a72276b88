// SPDX-License-Identifier: MIT
#pragma once
// The altitude box, 按海拔设置大气压: for users who know their elevation rather than their
// pressure. An altitude in metres gives the pressure of the standard atmosphere, shown before it
// is applied; applying it sets the pressure in use as the pressure entry would.

#include <functional>
#include <string>

#include "ui/toolkit/controls.hpp"
#include "ui/toolkit/form.hpp"

namespace nimbrel {

class TAltitudeBox : public TForm {
 public:
  // `apply` takes the pressure in kPa as the pressure field would show it and sets it; it may
  // throw (a refused pressure), which leaves the box open.
  explicit TAltitudeBox(std::function<void(const std::string& kpaText)> apply,
                        QWidget* parent = nullptr);

  TLabel* Label1;    // the altitude prompt
  TEdit* Edit1;      // the altitude, m
  TLabel* Label2;    // the pressure it gives
  TButton* Button1;  // 计算: shows the pressure
  TButton* Button2;  // 应用: shows it, sets it and closes the box
  TButton* Button3;  // 取消

  // The pressure of the altitude in Edit1, written into Label2. Throws EConvertError for a text
  // that is not a number and EImpossibleState for an altitude outside -500 m to 11000 m; Label2
  // then keeps what it showed.
  void Button1Click();
  void Button2Click();
  void Button3Click();

 private:
  // The pressure field's text (kPa) for the altitude in Edit1, shown in Label2.
  std::string ShowPressure();

  std::function<void(const std::string&)> apply_;
};

}  // namespace nimbrel
