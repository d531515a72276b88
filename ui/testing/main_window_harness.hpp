// SPDX-License-Identifier: MIT
#pragma once
// The one harness for the programs that drive the main window through real events (the Qt Test
// suites in tests/ui and the compute benchmark in bench/): one application object for the whole
// program, whose errors are captured as the error box would show them, and a fresh main window,
// shown and active, for every test. Never linked into the program itself.

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "calc/number_text.hpp"
#include "ui/main/air.hpp"
#include "ui/toolkit/application.hpp"
#include "ui/toolkit/error_box.hpp"

namespace nimbrel {

class MainWindowHarness {
 public:
  // For initTestCase.
  void StartApplication() {
    application_ = std::make_unique<TApplication>();
    application_->SetTitle("Nimbrel");
    application_->SetOnException(
        [this](const std::exception& e) { errors_.push_back(ErrorBoxText(e)); });
  }
  // For cleanupTestCase.
  void StopApplication() { application_.reset(); }

  // For init: the program's start values, no errors yet, a new window. False when the window
  // never became active.
  [[nodiscard]] bool OpenWindow() {
    AtmosphericPressure = 101325.0;
    SetDecimalMark('.');
    errors_.clear();
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    form_->Show();
    return QTest::qWaitForWindowActive(form_.get());
  }
  // For cleanup.
  void CloseWindow() {
    form_.reset();
    Form1 = nullptr;
  }

  TForm1& Form() { return *form_; }

  // A left click in the middle of `widget`.
  static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
  // Replaces a field's text as a user does: click, select all, delete, type.
  static void Type(TEdit* edit, const std::string& text) {
    Click(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(text));
  }
  // The error texts captured since the window opened, oldest first.
  std::vector<std::string>& Errors() { return errors_; }

 private:
  std::unique_ptr<TApplication> application_;
  std::unique_ptr<TForm1> form_;
  std::vector<std::string> errors_;
};

}  // namespace nimbrel
