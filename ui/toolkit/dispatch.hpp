// SPDX-License-Identifier: MIT
#pragma once
// The toolkit's event dispatch: every event handler of a form runs inside one catch-all here.
//
// Qt is built without exception support on our platform, so an exception must never unwind
// through one of its frames: it would skip Qt's destructors, and one that reached the event loop
// would abort the program. Each control therefore calls its handler through Dispatch, which
// catches everything the handler throws and hands it to the application's error report
// (TApplication's OnException hook when set, ReportError otherwise). The handler is ended; the
// event loop goes on.

#include <Qt>
#include <exception>
#include <functional>

namespace nimbrel {

// An event handler. Handlers take no sender: each is bound to one control.
using TNotifyEvent = std::function<void()>;

// Runs `handler` (nothing when it is empty) inside the catch-all. An error it throws is reported
// at once, before Dispatch returns.
void Dispatch(const TNotifyEvent& handler) noexcept;

// As Dispatch, for a click event: while the error of a failed exit handler waits for the end of
// the mouse press that caused it (see DispatchExit), the click of that press is dropped, so a
// command never runs on the focus change that just failed.
void DispatchClick(const TNotifyEvent& handler) noexcept;

// Runs the exit (focus lost) handler of a control that lost the focus for `reason`. An error it
// throws is reported once the current event has been handled, never inside Qt's focus change:
//   - focus taken by a mouse press: after that mouse button has been released. The press's
//     click is dropped: the pressed button comes up without clicking, a radio item without being
//     selected, an edit without its click event. A modal box opened while the button is still
//     down would take the pointer from the window, swallow the release and leave the pressed
//     button drawn down.
//   - any other focus change (Tab, a hidden control): as soon as the event loop is back.
void DispatchExit(const TNotifyEvent& handler, Qt::FocusReason reason) noexcept;

// True while a failed exit's click is being dropped (see DispatchClick).
bool ClickIsDropped() noexcept;

// Hands `error` to the application's error report: TApplication's OnException hook when one is
// set, else ReportError. A non-standard exception is reported as "Unknown exception".
void HandleException(std::exception_ptr error) noexcept;

// The default error report: a message box with ErrorBoxText(error), captioned with the
// application title, a stop icon and one OK button, modal to the whole application. Returns when
// the user has closed it.
void ReportError(const std::exception& error);

}  // namespace nimbrel
