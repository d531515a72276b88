// SPDX-License-Identifier: MIT
#pragma once
// The application object: its title, its forms and its event loop, and the hook through which
// the toolkit's catch-all reports errors (dispatch.hpp).

#include <QPointer>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/toolkit/form.hpp"

namespace nimbrel {

// An error report in place of the default error box, called with each error that ends an event
// handler. It must not throw.
using TExceptionEvent = std::function<void(const std::exception&)>;

// The one application object. Construct it after the QApplication and destroy it before: it
// owns the forms, which are Qt widgets. Constructing it also maps the Windows font names the
// forms use onto installed fonts that draw GB2312 text: "宋体" onto AR PL UMing CN, "楷体_GB2312"
// onto AR PL UKai CN, "MS Sans Serif" onto DejaVu Sans.
class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The living application object, or nullptr.
  static TApplication* Instance();

  // The caption of the error box. Initially the program's name as Qt knows it.
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

  // With a hook set, errors go to it instead of the error box; an empty hook restores the box.
  void SetOnException(TExceptionEvent hook) { onException_ = std::move(hook); }
  const TExceptionEvent& OnException() const { return onException_; }

  // Creates a form of class T from `args`, owned by the application until it is destroyed or
  // the form is released on closing (TForm::SetReleaseOnClose). The first form created this way
  // is the main form.
  template <class T, class... Args>
  T& CreateForm(Args&&... args) {
    T* form = new T(std::forward<Args>(args)...);
    forms_.emplace_back(form);
    if (mainForm_ == nullptr) mainForm_ = form;
    return *form;
  }
  // The main form, or nullptr before the first CreateForm.
  TForm* MainForm() const { return mainForm_.data(); }

  // Shows the main form and runs the event loop until the main form is closed; returns the
  // loop's exit code, 0 after a close.
  int Run();

 private:
  std::string title_;
  TExceptionEvent onException_;
  // Guarded pointers: a form released on closing is gone before the application is.
  std::vector<QPointer<TForm>> forms_;
  QPointer<TForm> mainForm_;
};

}  // namespace nimbrel
