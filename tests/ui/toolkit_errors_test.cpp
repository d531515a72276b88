// SPDX-License-Identifier: MIT
// The one catch-all of the event dispatch: an error ends its handler and goes to the hook or to
// the default error box, and the event loop goes on.

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "faults/errors.hpp"
#include "tests/ui/toolkit_test_support.hpp"
#include "ui/toolkit/toolkit.hpp"

using namespace nimbrel;
using nimbrel::testing::Centre;
using nimbrel::testing::ShowActive;

namespace {

// What the error box showed while it was open.
struct SeenBox {
  bool seen = false;
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  qsizetype buttons = 0;
  Qt::WindowModality modality = Qt::NonModal;
  QString clipboard;
};

}  // namespace

class ToolkitErrorsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { application_ = std::make_unique<TApplication>(); }
  void cleanup() { application_.reset(); }

  void HandlerErrorGoesToTheHookAndTheLoopGoesOn();
  void DefaultReportIsAModalStopBoxThatCopiesAsText();
  void ErrorBoxAppendsAFullStopAfterCharactersAboveIt_data();
  void ErrorBoxAppendsAFullStopAfterCharactersAboveIt();

 private:
  std::unique_ptr<TApplication> application_;
};

void ToolkitErrorsTest::HandlerErrorGoesToTheHookAndTheLoopGoesOn() {
  std::vector<std::string> reported;
  // The hook stands in for the error box and records the text the box would show, so each click
  // returns at once and no modal box needs closing.
  application_->SetOnException(
      [&](const std::exception& e) { reported.push_back(ErrorBoxText(e)); });

  struct Case {
    const char* name;
    std::function<void()> fail;
    std::string expected;
  };
  // One case for each kind of thrown value. The standard library text ends in ')', which sorts
  // below '.', so it is shown with no full stop added. The int is not a std::exception, so it gets
  // the fixed text.
  const Case cases[] = {
      {"conversion error", [] { throw EConvertError::NotAFloat("abc"); },
       "'abc' is not a valid floating point value."},
      {"floating-point fault", [] { throw EZeroDivide(); }, "Floating point division by zero."},
      {"standard library error", [] { throw std::out_of_range("List index out of bounds (15)"); },
       "List index out of bounds (15)"},
      {"not a std::exception", [] { throw 42; }, "Unknown exception."},
  };

  TForm form;
  form.CreateControls({{.kind = TControlKind::Button,
                        .name = "Button1",
                        .left = 8,
                        .top = 8,
                        .width = 49,
                        .height = 41,
                        .tabOrder = 0,
                        .text = "计算"}});
  auto& button = form.Find<TButton>("Button1");
  QVERIFY(ShowActive(form));
  for (const Case& c : cases) {
    // Cleared for each case, so the check below sees only this click's report.
    reported.clear();
    bool ranPastTheError = false;
    // The handler captures the flag by reference. The flag stays false only if the throw ended the
    // handler at the call to fail.
    button.SetOnClick([&] {
      c.fail();
      ranPastTheError = true;
    });
    QTest::mouseClick(&button, Qt::LeftButton, {}, Centre(button));
    QVERIFY2(!ranPastTheError, c.name);
    // Exactly one entry shows that the error was reported once, and through the hook.
    QVERIFY2(reported == std::vector<std::string>{c.expected}, c.name);

    // The event loop goes on: the next event runs its handler normally.
    int clicks = 0;
    // The button and the form are the same ones that just saw the error, so a second click shows
    // that dispatch carries on unchanged.
    button.SetOnClick([&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton, {}, Centre(button));
    QVERIFY2(clicks == 1, c.name);
  }
}

void ToolkitErrorsTest::DefaultReportIsAModalStopBoxThatCopiesAsText() {
  application_->SetTitle("Nimbrel");
  TForm form;
  form.CreateControls({{.kind = TControlKind::Button,
                        .name = "Button1",
                        .left = 8,
                        .top = 8,
                        .width = 49,
                        .height = 41,
                        .tabOrder = 0,
                        .text = "计算"}});
  auto& button = form.Find<TButton>("Button1");
  // The blanks around the input stay in the message, as the expected text below shows.
  button.SetOnClick([] { throw EConvertError::NotAFloat(" 9,44 "); });
  QVERIFY(ShowActive(form));

  SeenBox seen;
  // The click below blocks while the modal box runs its own loop, so the box is inspected and
  // closed from this timer, which fires inside that loop.
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* box = dynamic_cast<TErrorBox*>(QApplication::activeModalWidget());
    // Acts only once the box is the active modal window. The seen flag keeps later ticks from
    // acting again while the box is closing.
    if (box == nullptr || !box->isActiveWindow() || seen.seen) return;
    seen.seen = true;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->buttons().size();
    seen.modality = box->windowModality();
    // Cleared first, so text left by an earlier copy cannot pass for the box's own copy.
    QGuiApplication::clipboard()->clear();
    // Ctrl+C goes to the widget in the box that has the focus, or to the box itself if no widget
    // has it.
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : box;
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    seen.clipboard = QGuiApplication::clipboard()->text();
    // Return presses the single button and closes the box, which lets the blocked mouse click
    // return.
    QTest::keyClick(focus, Qt::Key_Return);
  });
  watcher.start(10);
  QTest::mouseClick(&button, Qt::LeftButton, {}, Centre(button));  // returns once the box closed
  watcher.stop();

  QVERIFY(seen.seen);
  QCOMPARE(seen.caption, QStringLiteral("Nimbrel"));
  QCOMPARE(seen.text, QStringLiteral("' 9,44 ' is not a valid floating point value."));
  QCOMPARE(seen.icon, QMessageBox::Critical);
  QCOMPARE(seen.buttons, 1);
  QCOMPARE(seen.modality, Qt::ApplicationModal);
  // The copy frames the caption, the message and the button caption between dashed lines, and
  // every line ends in a newline.
  QCOMPARE(seen.clipboard, QStringLiteral("---------------------------\n"
                                          "Nimbrel\n"
                                          "---------------------------\n"
                                          "' 9,44 ' is not a valid floating point value.\n"
                                          "---------------------------\n"
                                          "OK\n"
                                          "---------------------------\n"));
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  // The click that raised the error must not leave the button pressed.
  QVERIFY(!button.isDown());
  QVERIFY(QTest::qWaitForWindowActive(&form));  // the window that was active is active again
}

void ToolkitErrorsTest::ErrorBoxAppendsAFullStopAfterCharactersAboveIt_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  // The rule compares the message's last character with '.': a dot is added when that character
  // sorts above '.', and not when it is '.' itself or sorts below it.
  QTest::newRow("conversion error") << "'abc' is not a valid floating point value"
                                    << "'abc' is not a valid floating point value.";
  QTest::newRow("fault") << "Floating point division by zero"
                         << "Floating point division by zero.";
  QTest::newRow("ends in a dot") << "ends in a dot."
                                 << "ends in a dot.";
  // '/' sorts right after '.'.
  QTest::newRow("ends in a slash") << "ends in a slash/"
                                   << "ends in a slash/.";
  // '-', ' ' and '!' all sort below '.', so these three rows gain no dot.
  QTest::newRow("ends in a hyphen") << "ends in a hyphen-"
                                    << "ends in a hyphen-";
  QTest::newRow("ends in a blank") << "ends in a blank "
                                   << "ends in a blank ";
  QTest::newRow("ends in a bang") << "ends in a bang!"
                                  << "ends in a bang!";
  // The bytes that end this UTF-8 text count as above '.', so the dot is added.
  QTest::newRow("Chinese, judged by the lead byte") << "中文"
                                                    << "中文.";
  // An empty message has no last character and stays empty.
  QTest::newRow("empty") << ""
                         << "";
}

void ToolkitErrorsTest::ErrorBoxAppendsAFullStopAfterCharactersAboveIt() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  // The message goes into Exception as a UTF-8 std::string, and the box text comes back as a
  // QString for the comparison.
  QCOMPARE(QString::fromStdString(ErrorBoxText(Exception(message.toStdString()))), shown);
  // Does not depend on the row: the default message of EOverflow gets its full stop too.
  QCOMPARE(ErrorBoxText(EOverflow()), std::string("Floating point overflow."));
}

QTEST_MAIN(ToolkitErrorsTest)
#include "toolkit_errors_test.moc"
