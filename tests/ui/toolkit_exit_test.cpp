// SPDX-License-Identifier: MIT
// An edit's exit event: it comes before the click of the control that takes the focus, not when
// the window only loses activation, and a failing exit handler is reported once, after the mouse
// press that caused it, with that press's click dropped.

#include <QApplication>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "calc/errors.hpp"
#include "tests/ui/toolkit_test_support.hpp"
#include "ui/toolkit/toolkit.hpp"

using namespace nimbrel;
using nimbrel::testing::Centre;
using nimbrel::testing::ShowActive;

namespace {

// The way the focus leaves Edit1.
enum class Leave { kClickButton, kClickRadioItem, kClickOtherEdit, kTab };

// A window with the controls an exit can hand the focus to, each recording its events.
class ExitForm {
 public:
  ExitForm() {
    form_.CreateControls({
        {.kind = TControlKind::Edit,
         .name = "Edit1",
         .left = 200,
         .top = 8,
         .width = 121,
         .height = 21,
         .tabOrder = 0,
         .text = "101.325"},
        {.kind = TControlKind::Edit,
         .name = "Edit2",
         .left = 200,
         .top = 40,
         .width = 121,
         .height = 21,
         .tabOrder = 1,
         .text = "3.7743"},
        {.kind = TControlKind::RadioGroup,
         .name = "RadioGroup1",
         .left = 8,
         .top = 8,
         .width = 180,
         .height = 100,
         .tabOrder = 2,
         .text = "已知条件",
         .items = {"已知 QE,D,求其余", "已知 T,FY,求其余"},
         .itemIndex = 0},
        {.kind = TControlKind::Button,
         .name = "Button1",
         .left = 200,
         .top = 72,
         .width = 49,
         .height = 41,
         .tabOrder = 3,
         .text = "计算"},
    });
    Edit1().SetOnExit([this] {
      events_.push_back("exit");
      if (exitFails_) throw EConvertError::NotAFloat(Edit1().Text());
    });
    Edit2().SetOnClick([this] { events_.push_back("click Edit2"); });
    Group().SetOnClick([this] { events_.push_back("click RadioGroup1"); });
    Button().SetOnClick([this] { events_.push_back("click Button1"); });
  }

  TForm& Form() { return form_; }
  TEdit& Edit1() { return form_.Find<TEdit>("Edit1"); }
  TEdit& Edit2() { return form_.Find<TEdit>("Edit2"); }
  TRadioGroup& Group() { return form_.Find<TRadioGroup>("RadioGroup1"); }
  TButton& Button() { return form_.Find<TButton>("Button1"); }
  std::vector<std::string>& Events() { return events_; }
  void SetExitFails(bool fails) { exitFails_ = fails; }

  // The widget that `leave` sends the focus to, or gives a mouse press to.
  QWidget* Target(Leave leave) {
    switch (leave) {
      case Leave::kClickButton:
        return &Button();
      case Leave::kClickRadioItem:
        return Group().Item(1);
      case Leave::kClickOtherEdit:
      case Leave::kTab:
        return &Edit2();
    }
    return nullptr;
  }

 private:
  TForm form_;
  std::vector<std::string> events_;
  bool exitFails_ = false;
};

}  // namespace

Q_DECLARE_METATYPE(Leave)
Q_DECLARE_METATYPE(std::vector<std::string>)

class ToolkitExitTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    application_ = std::make_unique<TApplication>();
    application_->SetOnException(
        [this](const std::exception& e) { reported_.push_back(ErrorBoxText(e)); });
    reported_.clear();
  }
  void cleanup() { application_.reset(); }

  void ExitComesBeforeTheClickThatTakesTheFocus_data();
  void ExitComesBeforeTheClickThatTakesTheFocus();
  void NoExitWhenTheWindowOnlyLosesActivation_data();
  void NoExitWhenTheWindowOnlyLosesActivation();
  void FailingExitIsReportedOnceAfterTheMouseRelease_data();
  void FailingExitIsReportedOnceAfterTheMouseRelease();

 private:
  std::unique_ptr<TApplication> application_;
  std::vector<std::string> reported_;
};

void ToolkitExitTest::ExitComesBeforeTheClickThatTakesTheFocus_data() {
  QTest::addColumn<Leave>("leave");
  QTest::addColumn<std::vector<std::string>>("events");
  QTest::addRow("mouse click on a button")
      << Leave::kClickButton << std::vector<std::string>{"exit", "click Button1"};
  QTest::addRow("mouse click on a radio item")
      << Leave::kClickRadioItem << std::vector<std::string>{"exit", "click RadioGroup1"};
  QTest::addRow("mouse click on another edit")
      << Leave::kClickOtherEdit << std::vector<std::string>{"exit", "click Edit2"};
  QTest::addRow("Tab") << Leave::kTab << std::vector<std::string>{"exit"};
}

void ToolkitExitTest::ExitComesBeforeTheClickThatTakesTheFocus() {
  QFETCH(Leave, leave);
  QFETCH(std::vector<std::string>, events);
  ExitForm window;
  QVERIFY(ShowActive(window.Form()));
  window.Edit1().setFocus(Qt::OtherFocusReason);
  QWidget* target = window.Target(leave);
  if (leave == Leave::kTab) {
    QTest::keyClick(&window.Edit1(), Qt::Key_Tab);
  } else {
    QTest::mouseClick(target, Qt::LeftButton, {}, Centre(*target));
  }
  QVERIFY(target->hasFocus());
  QCOMPARE(window.Events(), events);
  QVERIFY(reported_.empty());
}

namespace {

enum class Deactivate { kOtherWindow, kPopup, kErrorBox };

// Counts the focus-out events a widget receives, so a case can show that the focus did leave.
class FocusOutCounter : public QObject {
 public:
  explicit FocusOutCounter(QWidget& widget) { widget.installEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

}  // namespace
Q_DECLARE_METATYPE(Deactivate)

void ToolkitExitTest::NoExitWhenTheWindowOnlyLosesActivation_data() {
  QTest::addColumn<Deactivate>("deactivate");
  QTest::addRow("another window is activated") << Deactivate::kOtherWindow;
  QTest::addRow("a popup menu opens") << Deactivate::kPopup;
  QTest::addRow("the error box opens") << Deactivate::kErrorBox;
}

void ToolkitExitTest::NoExitWhenTheWindowOnlyLosesActivation() {
  QFETCH(Deactivate, deactivate);
  ExitForm window;
  QVERIFY(ShowActive(window.Form()));
  window.Edit1().setFocus(Qt::OtherFocusReason);
  QVERIFY(window.Edit1().hasFocus());
  const FocusOutCounter focusOuts(window.Edit1());

  switch (deactivate) {
    case Deactivate::kOtherWindow: {
      TForm other;
      QVERIFY(ShowActive(other));
      QVERIFY(!window.Form().isActiveWindow());
      break;
    }
    case Deactivate::kPopup: {
      QMenu menu;
      menu.addAction(QStringLiteral("复制"));
      menu.popup(window.Form().mapToGlobal(QPoint(10, 10)));
      QTRY_VERIFY(QApplication::activePopupWidget() == &menu);
      menu.close();
      break;
    }
    case Deactivate::kErrorBox: {
      // The real box, not the test hook: it takes the activation while it is open.
      application_->SetOnException(nullptr);
      bool sawBox = false;
      QTimer closer;
      QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = dynamic_cast<TErrorBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isActiveWindow()) return;
        sawBox = !window.Edit1().hasFocus();
        QTest::keyClick(box, Qt::Key_Return);
      });
      closer.start(10);
      Dispatch([] { throw EZeroDivide(); });
      closer.stop();
      QVERIFY(sawBox);
      break;
    }
  }
  QCOMPARE(focusOuts.Count(), 1);  // the edit did lose the focus for a while
  window.Form().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window.Form()));
  QTRY_VERIFY(window.Edit1().hasFocus());
  QCOMPARE(window.Events(), std::vector<std::string>{});

  // The edit still has the focus it never lost: leaving it now gives the one exit.
  QTest::keyClick(&window.Edit1(), Qt::Key_Tab);
  QCOMPARE(window.Events(), std::vector<std::string>{"exit"});
}

void ToolkitExitTest::FailingExitIsReportedOnceAfterTheMouseRelease_data() {
  QTest::addColumn<Leave>("leave");
  QTest::addRow("press on a button") << Leave::kClickButton;
  QTest::addRow("press on an unselected radio item") << Leave::kClickRadioItem;
  QTest::addRow("press on another edit") << Leave::kClickOtherEdit;
  QTest::addRow("Tab") << Leave::kTab;
}

void ToolkitExitTest::FailingExitIsReportedOnceAfterTheMouseRelease() {
  QFETCH(Leave, leave);
  ExitForm window;
  window.SetExitFails(true);
  window.Edit1().SetText("abc");
  QVERIFY(ShowActive(window.Form()));
  window.Edit1().setFocus(Qt::OtherFocusReason);
  QWidget* target = window.Target(leave);
  const std::vector<std::string> reportedOnce = {"'abc' is not a valid floating point value."};

  if (leave == Leave::kTab) {
    QTest::keyClick(&window.Edit1(), Qt::Key_Tab);
  } else {
    QTest::mousePress(target, Qt::LeftButton, {}, Centre(*target));
    QCOMPARE(window.Events(), std::vector<std::string>{"exit"});
    QVERIFY(target->hasFocus());
    // While the button is held nothing is reported, whatever the event loop does.
    QCoreApplication::processEvents();
    QVERIFY(reported_.empty());
    QTest::mouseRelease(target, Qt::LeftButton, {}, Centre(*target));
  }
  QTRY_COMPARE(reported_, reportedOnce);

  // The click of that press was dropped: no click event, no new selection, no button left down.
  QCOMPARE(window.Events(), std::vector<std::string>{"exit"});
  QCOMPARE(window.Group().ItemIndex(), 0);
  QVERIFY(!window.Button().isDown());
  QVERIFY(!window.Group().Item(1)->isDown());
  QVERIFY(target->hasFocus());

  // The next click goes through, and the edit, which the focus already left, has no exit left.
  QTest::mouseClick(&window.Button(), Qt::LeftButton, {}, Centre(window.Button()));
  QCOMPARE(window.Events(), (std::vector<std::string>{"exit", "click Button1"}));
  QCoreApplication::processEvents();
  QCOMPARE(reported_, reportedOnce);
}

QTEST_MAIN(ToolkitExitTest)
#include "toolkit_exit_test.moc"
