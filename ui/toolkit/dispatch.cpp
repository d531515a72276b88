// SPDX-License-Identifier: MIT
#include "ui/toolkit/dispatch.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <utility>

#include "faults/errors.hpp"
#include "ui/toolkit/application.hpp"
#include "ui/toolkit/error_box.hpp"

namespace nimbrel {

namespace {

// The error of an exit handler that failed on a mouse press, held until that press ends.
enum class ExitState {
  kNone,
  kAwaitingRelease,  // the press is still down
  kDroppingClick,    // the release is being delivered; its click is dropped
};
ExitState exitState = ExitState::kNone;
std::exception_ptr exitError;

void ReportHeldExitError() noexcept {
  exitState = ExitState::kNone;
  HandleException(std::exchange(exitError, nullptr));
}

// Watches the whole application for the end of the press that caused a failed exit.
class ReleaseWatcher final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Widgets only: a real release reaches the window first and the pressed widget after.
    if (exitState != ExitState::kAwaitingRelease || !watched->isWidgetType()) return false;
    // A key press ends the wait too, should the release ever go astray: the error is never held
    // past the user's next action.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonRelease && type != QEvent::KeyPress) return false;
    // The release reaches the pressed widget with the button already up, so it ends Qt's
    // pointer grab and draws the button raised, but a button that is not down does not click.
    if (auto* button = qobject_cast<QAbstractButton*>(watched)) button->setDown(false);
    exitState = ExitState::kDroppingClick;
    QMetaObject::invokeMethod(qApp, &ReportHeldExitError, Qt::QueuedConnection);
    return false;
  }
};

void WatchForRelease() {
  static QPointer<ReleaseWatcher> watcher;
  if (watcher == nullptr) {
    watcher = new ReleaseWatcher(qApp);
    qApp->installEventFilter(watcher);
  }
}

void Report(const std::exception& error) {
  const TApplication* application = TApplication::Instance();
  if (application != nullptr && application->OnException()) {
    application->OnException()(error);
  } else {
    ReportError(error);
  }
}

// Runs `handler` and returns what it threw, or nothing. The error is reported by the caller,
// outside the catch block: the error box runs a nested event loop.
std::exception_ptr RunCatching(const TNotifyEvent& handler) noexcept {
  try {
    handler();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace

void Dispatch(const TNotifyEvent& handler) noexcept {
  if (!handler) return;
  if (std::exception_ptr error = RunCatching(handler)) HandleException(error);
}

void DispatchClick(const TNotifyEvent& handler) noexcept {
  if (ClickIsDropped()) return;
  Dispatch(handler);
}

void DispatchExit(const TNotifyEvent& handler, Qt::FocusReason reason) noexcept {
  if (!handler) return;
  std::exception_ptr error = RunCatching(handler);
  if (!error) return;
  if (reason == Qt::MouseFocusReason && exitState == ExitState::kNone) {
    exitState = ExitState::kAwaitingRelease;
    exitError = error;
    WatchForRelease();
    return;
  }
  QMetaObject::invokeMethod(
      qApp, [error] { HandleException(error); }, Qt::QueuedConnection);
}

bool ClickIsDropped() noexcept { return exitState != ExitState::kNone; }

void HandleException(std::exception_ptr error) noexcept {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    Report(e);
  } catch (...) {
    Report(Exception("Unknown exception"));
  }
}

void ReportError(const std::exception& error) {
  const TApplication* application = TApplication::Instance();
  const std::string caption = application != nullptr
                                  ? application->Title()
                                  : QCoreApplication::applicationName().toStdString();
  const QPointer<QWidget> previous = QApplication::activeWindow();
  TErrorBox box(caption, ErrorBoxText(error), previous);
  box.exec();
  // Window managers usually hand the activation back to the box's parent, but not every
  // platform does; the user expects to be back where they were.
  if (previous != nullptr && previous->isVisible()) previous->activateWindow();
}

}  // namespace nimbrel
