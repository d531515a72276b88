// SPDX-License-Identifier: MIT
#include "ui/main/altitude.hpp"

#include <vector>

#include "calc/number_text.hpp"
#include "calc/report.hpp"
#include "psychro/psychro.hpp"

namespace nimbrel {
namespace {

// Lays out the altitude box: each row gives a control's kind, name, pixel bounds (left, top,
// width, height), tab order and text. The labels take -1, which sorts them after every numbered
// control in the tab order.
std::vector<TControlRow> FormDescription() {
  using K = TControlKind;
  std::vector<TControlRow> rows;
  // Passes an empty second string and TAlign::None for every row and returns the row, so a caller
  // can set more fields on it, as Button1 sets isDefault.
  const auto add = [&rows](K kind, const char* name, int left, int top, int width, int height,
                           int tabOrder, const char* text) -> TControlRow& {
    TControlRow& row =
        AddControlRow(rows, kind, name, "", TAlign::None, left, top, width, height, tabOrder);
    row.text = text;
    return row;
  };
  add(K::Label, "Label1", 16, 19, 48, 13, -1, "海拔(m):");
  add(K::Edit, "Edit1", 88, 16, 121, 21, 0, "0");
  add(K::Label, "Label2", 16, 48, 193, 13, -1, "");
  add(K::Button, "Button1", 8, 76, 65, 25, 1, "计算").isDefault = true;
  add(K::Button, "Button2", 80, 76, 65, 25, 2, "应用");
  add(K::Button, "Button3", 152, 76, 65, 25, 3, "取消");
  return rows;
}

}  // namespace

TAltitudeBox::TAltitudeBox(std::function<void(const std::string&)> apply, QWidget* parent)
    : TForm(parent), apply_(std::move(apply)) {
  SetCaption("按海拔设置大气压");
  SetFont(TFont{"MS Sans Serif", 11, clWindowText});
  SetColor(clBtnFace);
  SetBorderStyle(TBorderStyle::Dialog);
  SetClientSize(225, 109);
  SetCentredOnScreen();
  CreateControls(FormDescription());
  // The controls exist only after CreateControls, so each Find has to come after it.
  Label1 = &Find<TLabel>("Label1");
  Edit1 = &Find<TEdit>("Edit1");
  Label2 = &Find<TLabel>("Label2");
  Button1 = &Find<TButton>("Button1");
  Button2 = &Find<TButton>("Button2");
  Button3 = &Find<TButton>("Button3");
  Button1->SetOnClick([this] { Button1Click(); });
  Button2->SetOnClick([this] { Button2Click(); });
  Button3->SetOnClick([this] { Button3Click(); });
  Edit1->SetOnClick([this] { Edit1->SelectAll(); });
  // Fills Label2 from Edit1's starting text "0" before the box is first shown.
  ShowPressure();
}

std::string TAltitudeBox::ShowPressure() {
  const double altitudeM = StoreAsDouble(ParseNumberText(Edit1->Text()));
  // The pressure field's own text: applying it sets exactly the pressure a user typing it into
  // the pressure field would set, and the field shows it unchanged afterwards.
  const std::string kpaText = FormatGeneral(StandardAtmospherePressureKpa(altitudeM), 15);
  // Label2 is computed from kpaText parsed back and times 1000, not from the unrounded pressure,
  // so it shows what applying that 15-digit text would set.
  Label2->SetCaption(PressureText(StoreAsDouble(ParseNumberText(kpaText) * 1000.0L)));
  return kpaText;
}

void TAltitudeBox::Button1Click() { ShowPressure(); }

void TAltitudeBox::Button2Click() {
  // ShowPressure runs first: if it throws, apply_ is never called; if apply_ throws, Close is
  // skipped and the box stays open.
  apply_(ShowPressure());
  Close();
}

void TAltitudeBox::Button3Click() { Close(); }

}  // namespace nimbrel
