// SPDX-License-Identifier: MIT
#include "ui/toolkit/application.hpp"

#include <QApplication>
#include <QFont>
#include <cassert>

namespace nimbrel {

namespace {
TApplication* instance = nullptr;
}  // namespace

TApplication::TApplication() : title_(QCoreApplication::applicationName().toStdString()) {
  assert(instance == nullptr && QApplication::instance() != nullptr);
  instance = this;
  QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"));
  QFont::insertSubstitution(QStringLiteral("楷体_GB2312"), QStringLiteral("AR PL UKai CN"));
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
  // Only closing the main form ends the program; hiding the last visible form does not.
  QApplication::setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
  for (const QPointer<TForm>& form : forms_) delete form.data();
  instance = nullptr;
}

TApplication* TApplication::Instance() { return instance; }

int TApplication::Run() {
  if (mainForm_ != nullptr) mainForm_->Show();
  return QApplication::exec();
}

}  // namespace nimbrel
