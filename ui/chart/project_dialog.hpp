// SPDX-License-Identifier: MIT
#pragma once
// 项目信息…: the file's particulars, which head its reports, in one dialog.

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace nimbrel {

class Worksheet;

inline constexpr const char* kProjectDialogTitle = "项目信息";

// The particulars of `worksheet` in fields named ProjectName, ProjectSystem, ProjectDesigner,
// ProjectChecker, ProjectDate (one line each, at most kMaxProjectTextLength characters) and
// ProjectNotes (备注, several lines). 确定 sets them on the worksheet as one undo step
// (Worksheet::SetProject; none when nothing changed); 取消 and Esc change nothing. The worksheet
// must outlive the dialog.
class TProjectDialog : public QDialog {
 public:
  TProjectDialog(Worksheet& worksheet, QWidget* parent = nullptr);

  void accept() override;

 private:
  Worksheet& worksheet_;
  QLineEdit* project_;
  QLineEdit* system_;
  QLineEdit* designer_;
  QLineEdit* checker_;
  QLineEdit* date_;
  QPlainTextEdit* notes_;
};

}  // namespace nimbrel
