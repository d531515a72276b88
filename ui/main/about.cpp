// SPDX-License-Identifier: MIT
#include "ui/main/about.hpp"

#include <vector>

#include "ui/toolkit/application.hpp"

namespace nimbrel {

TAboutBox* AboutBox = nullptr;

namespace {

// The project's address, on the domain reserved for examples until it has one of its own. The
// zero-width space after "@" lets the label wrap it in two lines where it is wider than the box.
constexpr const char* kContactAddress = "nimbrel@\u200Bexample.org";

std::vector<TControlRow> FormDescription() {
  using K = TControlKind;
  std::vector<TControlRow> rows;
  // No control of the box is aligned.
  const auto add = [&rows](K kind, const char* name, const char* parent, int left, int top,
                           int width, int height, int tabOrder, const char* text) -> TControlRow& {
    TControlRow& row =
        AddControlRow(rows, kind, name, parent, TAlign::None, left, top, width, height, tabOrder);
    row.text = text;
    return row;
  };
  TControlRow& frame = add(K::Panel, "Panel1", "", 8, 8, 281, 161, 0, "");
  frame.bevelOuter = TBevel::Lowered;
  frame.bevelInner = TBevel::Raised;
  TControlRow& picture = add(K::Image, "ProgramIcon", "Panel1", 8, 8, 153, 145, -1, "");
  picture.picture = ":/nimbrel/about.bmp";
  picture.stretch = true;
  add(K::Label, "ProductName", "Panel1", 176, 16, 77, 13, -1, "Nimbrel");
  add(K::Label, "Version", "Panel1", 176, 40, 28, 13, -1, "V1.00");
  add(K::Label, "Copyright", "Panel1", 176, 64, 103, 13, -1, "Nimbrel 开发组");
  add(K::Label, "Comments", "Panel1", 176, 96, 54, 13, -1, "1999.12.25").wordWrap = true;
  add(K::Label, "Label1", "Panel1", 176, 128, 81, 13, -1, kContactAddress).wordWrap = true;
  add(K::Button, "OKButton", "", 111, 180, 75, 25, 1, "OK").isDefault = true;
  return rows;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : TForm(parent) {
  SetCaption("About");
  SetFont(TFont{"MS Sans Serif", 11, clWindowText});
  SetColor(clBtnFace);
  SetBorderStyle(TBorderStyle::Dialog);
  SetClientSize(298, 213);
  SetCentredOnScreen();
  // A closed box is never shown again: release it, so boxes opened and closed do not add up.
  SetReleaseOnClose(true);
  CreateControls(FormDescription());

  Panel1 = &Find<TPanel>("Panel1");
  ProgramIcon = &Find<TImage>("ProgramIcon");
  ProductName = &Find<TLabel>("ProductName");
  Version = &Find<TLabel>("Version");
  Copyright = &Find<TLabel>("Copyright");
  Comments = &Find<TLabel>("Comments");
  OKButton = &Find<TButton>("OKButton");
  Label1 = &Find<TLabel>("Label1");
  OKButton->SetOnClick([this] { OKButtonClick(); });
}

TAboutBox::~TAboutBox() {
  if (AboutBox == this) AboutBox = nullptr;
}

void TAboutBox::OKButtonClick() { Close(); }

void ShowNewAboutBox() {
  TAboutBox& box = TApplication::Instance()->CreateForm<TAboutBox>();
  AboutBox = &box;
  box.Show();
}

}  // namespace nimbrel
