// SPDX-License-Identifier: MIT
// A failing exit handler under a real pointer on an X server. Qt Test's synthetic clicks hand
// the press and the release straight to the widget; a real X client gets the release from the
// server, and a modal box opened while the button is down takes the pointer and swallows it: the
// click is lost and the pressed button stays drawn down. This suite drives the pointer with
// xdotool so that path is the one exercised.

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "calc/errors.hpp"
#include "tests/ui/toolkit_test_support.hpp"
#include "ui/toolkit/toolkit.hpp"

using namespace nimbrel;
using nimbrel::testing::ShowActive;

namespace {

// Runs xdotool with `arguments` and waits for it, keeping the event loop going meanwhile.
bool Xdotool(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("xdotool"), arguments);
  if (!process.waitForStarted()) return false;
  QDeadlineTimer deadline(10000);
  while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
    QTest::qWait(10);  // keeps the event loop going while the server plays the events
  }
  return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

// Clicks the real pointer's left button on the centre of `widget`.
bool RealClick(const QWidget& widget) {
  const QPoint centre = widget.mapToGlobal(widget.rect().center());
  return Xdotool({QStringLiteral("mousemove"), QString::number(centre.x()),
                  QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// What was true each time an error box came up.
struct BoxSight {
  bool buttonDown;
  Qt::MouseButtons mouseButtons;
};

}  // namespace

class ToolkitRealPointerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void FailingExitShowsItsBoxAfterTheReleaseAndLeavesNoButtonDown();

 private:
  std::unique_ptr<TApplication> application_;
};

void ToolkitRealPointerTest::initTestCase() {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
    QSKIP("needs an X server: run through run_with_real_pointer.sh with xvfb-run installed");
  }
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
    QSKIP("needs xdotool to drive the real pointer");
  }
  application_ = std::make_unique<TApplication>();
  application_->SetTitle("Nimbrel");
}

void ToolkitRealPointerTest::FailingExitShowsItsBoxAfterTheReleaseAndLeavesNoButtonDown() {
  TForm form;
  form.SetFont({"MS Sans Serif", 11, clWindowText});
  form.SetClientSize(300, 120);
  form.SetPosition(100, 100);
  form.CreateControls({
      {.kind = TControlKind::Edit,
       .name = "Edit1",
       .left = 8,
       .top = 8,
       .width = 121,
       .height = 21,
       .tabOrder = 0,
       .text = "abc"},
      {.kind = TControlKind::Button,
       .name = "Button1",
       .left = 8,
       .top = 50,
       .width = 49,
       .height = 41,
       .tabOrder = 1,
       .text = "计算"},
  });
  auto& edit = form.Find<TEdit>("Edit1");
  auto& button = form.Find<TButton>("Button1");
  int exits = 0;
  int clicks = 0;
  edit.SetOnExit([&] {
    ++exits;
    throw EConvertError::NotAFloat(edit.Text());
  });
  button.SetOnClick([&] { ++clicks; });
  QVERIFY(ShowActive(form));
  edit.setFocus(Qt::OtherFocusReason);
  QTRY_VERIFY(edit.hasFocus());

  // The real error box; each one is noted and then closed with a real Enter.
  std::vector<BoxSight> boxes;
  QPointer<QWidget> lastBox;
  bool closing = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr || box == lastBox || !box->isActiveWindow() || closing) return;
    lastBox = box;
    boxes.push_back({button.isDown(), QGuiApplication::mouseButtons()});
    QVERIFY(dynamic_cast<TErrorBox*>(box) != nullptr);
    QCOMPARE(dynamic_cast<TErrorBox*>(box)->text(),
             QStringLiteral("'abc' is not a valid floating point value."));
    closing = true;
    QProcess::startDetached(QStringLiteral("xdotool"),
                            {QStringLiteral("key"), QStringLiteral("Return")});
  });
  watcher.start(20);

  QVERIFY(RealClick(button));
  QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), std::size_t{1}, 10000);
  QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 10000);
  closing = false;
  QCOMPARE(exits, 1);
  // The box came up only once the button was released, and found it raised.
  QVERIFY(!boxes[0].buttonDown);
  QCOMPARE(boxes[0].mouseButtons, Qt::MouseButtons{});
  // The click that caused the failed exit is dropped; the button is not left down.
  QCOMPARE(clicks, 0);
  QVERIFY(!button.isDown());
  // The window comes back to the front when the box closes; under X that takes a round trip.
  QTRY_VERIFY(form.isActiveWindow());
  QTRY_VERIFY(button.hasFocus());

  // The next real click is an ordinary one.
  QVERIFY(RealClick(button));
  QTRY_COMPARE_WITH_TIMEOUT(clicks, 1, 10000);
  QVERIFY(!button.isDown());
  QCOMPARE(exits, 1);
  QCOMPARE(boxes.size(), std::size_t{1});
  watcher.stop();
}

QTEST_MAIN(ToolkitRealPointerTest)
#include "toolkit_real_pointer_test.moc"
