// SPDX-License-Identifier: MIT
#include "ui/chart/project_dialog.hpp"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/toolkit/dispatch.hpp"
#include "worksheet/project.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

// Each field starts from the worksheet's current project info. The object names let each field be
// found by name.
TProjectDialog::TProjectDialog(Worksheet& worksheet, QWidget* parent)
    : QDialog(parent), worksheet_(worksheet) {
  setObjectName("ProjectDialog");
  setWindowTitle(QString::fromUtf8(kProjectDialogTitle));
  const ProjectInfo& p = worksheet_.Project();
  auto* form = new QFormLayout;
  // Makes one single-line field owned by the dialog, capped at kMaxProjectTextLength, and adds it
  // as a labelled form row.
  const auto line = [this, form](const char* name, const char* label, const QString& text) {
    auto* field = new QLineEdit(text, this);
    field->setObjectName(name);
    field->setMaxLength(static_cast<int>(kMaxProjectTextLength));
    form->addRow(QString::fromUtf8(label), field);
    return field;
  };
  project_ = line("ProjectName", "项目名称：", p.project);
  system_ = line("ProjectSystem", "系统/房间：", p.system);
  designer_ = line("ProjectDesigner", "设计人：", p.designer);
  checker_ = line("ProjectChecker", "校对：", p.checker);
  date_ = line("ProjectDate", "日期：", p.date);
  notes_ = new QPlainTextEdit(p.notes, this);
  notes_->setObjectName("ProjectNotes");
  // Tab moves the focus on instead of typing a tab into the notes, so the keyboard can pass
  // through every field.
  notes_->setTabChangesFocus(true);
  form->addRow(QStringLiteral("备注："), notes_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  // The OK button gets a name of its own so it can be found by name.
  buttons->button(QDialogButtonBox::Ok)->setObjectName("ProjectOk");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // The width is fixed at 420, and the height follows the form's size hint.
  resize(420, sizeHint().height());
}

// Builds a fresh ProjectInfo from all six fields and sets it on the worksheet through Dispatch
// before closing the dialog as accepted.
void TProjectDialog::accept() {
  ProjectInfo p;
  p.project = project_->text();
  p.system = system_->text();
  p.designer = designer_->text();
  p.checker = checker_->text();
  p.date = date_->text();
  p.notes = notes_->toPlainText();
  Dispatch([&] { worksheet_.SetProject(p); });
  QDialog::accept();
}

}  // namespace nimbrel
