// SPDX-License-Identifier: MIT
#pragma once
// The About box: the program's picture, name, version, date, authors and contact address, closed
// by its OK button (Enter presses it; Esc does nothing).

#include "ui/toolkit/controls.hpp"
#include "ui/toolkit/form.hpp"

namespace nimbrel {

class TAboutBox : public TForm {
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
  ~TAboutBox() override;

  TPanel* Panel1;
  TImage* ProgramIcon;
  TLabel* ProductName;
  TLabel* Version;
  TLabel* Copyright;  // the authorship line
  TLabel* Comments;
  TButton* OKButton;
  TLabel* Label1;  // the contact address

  // Closes this box; the main window and every other box stay as they are.
  void OKButtonClick();
};

// The most recently created About box, or nullptr once it has been released.
extern TAboutBox* AboutBox;

// Creates one more About box, owned by the application, makes AboutBox refer to it and shows it
// modeless, centred on the screen, in front of the other windows. A box is released once closed.
void ShowNewAboutBox();

}  // namespace nimbrel
