// SPDX-License-Identifier: MIT
// The chart window's design files: 新建…, 打开…, 另存为… and the recent files in the 文件 menu,
// and the window's title, which names the document.

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

#include "ui/chart/chart_window.hpp"
#include "ui/toolkit/dispatch.hpp"
#include "ui/worksheet/design_tab.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/tool_panel.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {
namespace {

// The design dialogs offer only this type; WithDesignSuffix adds the suffix to a name typed
// without it.
const QString kDesignFilter = QStringLiteral("Nimbrel 设计文件 (*.nimbrel)");
// The INI key under which the recent files are kept as one list of absolute paths, newest first.
const QString kRecentKey = QStringLiteral("Designs/recent");

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// A design file's name always ends in .nimbrel, whatever was typed.
QString WithDesignSuffix(const QString& path) {
  // The test ignores letter case, so plan.NIMBREL stays as typed and plan becomes plan.nimbrel.
  return path.endsWith(QStringLiteral(".nimbrel"), Qt::CaseInsensitive)
             ? path
             : path + QStringLiteral(".nimbrel");
}

}  // namespace

// A design file is named by its file name with its suffix, as in 焓湿图 — plan.nimbrel. （只读） is added
// whenever there is a file path but Saving() is false, and that includes an auto-saved worksheet.
QString TChartWindow::TitleText() const {
  QString name = worksheet_.IsAutoSaved() || worksheet_.FilePath().isEmpty()
                     ? QStringLiteral("工作表")
                     : QFileInfo(worksheet_.FilePath()).fileName();
  if (!worksheet_.FilePath().isEmpty() && !worksheet_.Saving()) name += QStringLiteral("（只读）");
  return QStringLiteral("焓湿图 — ") + name;
}

void TChartWindow::ShowTitle() { SetCaption(TitleText().toStdString()); }

// Without a settings file there are no recent files, and RememberDesign stores nothing either.
QStringList TChartWindow::RecentDesigns() const {
  if (settingsPath_.isEmpty()) return {};
  return QSettings(settingsPath_, QSettings::IniFormat).value(kRecentKey).toStringList();
}

// Paths are stored absolute, so one file reached through different relative paths stays a single
// entry. The path moves to the front and the list is trimmed: with 8 entries and a new path, the
// oldest one drops.
void TChartWindow::RememberDesign(const QString& path) {
  if (settingsPath_.isEmpty()) return;
  QStringList recent = RecentDesigns();
  const QString absolute = QFileInfo(path).absoluteFilePath();
  recent.removeAll(absolute);
  recent.prepend(absolute);
  while (recent.size() > kRecentDesignCount) recent.removeLast();
  QSettings(settingsPath_, QSettings::IniFormat).setValue(kRecentKey, recent);
}

// The menu is rebuilt each time it opens. 接管文件… appears only while another copy holds the lock,
// and the design items appear only while the 系统设计 tab shows a design.
void TChartWindow::FillFileMenu() {
  QMenu* menu = stateList_->FileButton()->menu();
  menu->clear();
  menu->addAction(QStringLiteral("新建…"), this, [this] { Dispatch([this] { NewDesign(); }); });
  menu->addAction(QStringLiteral("打开…"), this, [this] { Dispatch([this] { OpenDesign(); }); });
  menu->addAction(QStringLiteral("另存为…"), this,
                  [this] { Dispatch([this] { SaveDesignAs(); }); });
  if (worksheet_.LockedByAnother()) {
    menu->addAction(QStringLiteral("接管文件…"), this,
                    [this] { Dispatch([this] { TakeOverFile(); }); });
  }
  menu->addAction(QStringLiteral("项目信息…"), this,
                  [this] { Dispatch([this] { EditProject(); }); });
  // The chain is copied into the actions when the menu is built. If that design is gone by the
  // time the item is chosen, CopyDesign and ExportDesignTable answer with kDesignGoneText.
  if (const std::optional<std::uint64_t> chain = toolPanel_->DesignTab().ShownChain()) {
    menu->addAction(QStringLiteral("复制设计"), this,
                    [this, c = *chain] { Dispatch([this, c] { CopyDesign(c); }); });
    menu->addAction(QStringLiteral("导出设计表…"), this,
                    [this, c = *chain] { Dispatch([this, c] { ExportDesignTable(c); }); });
  }
  menu->addSeparator();
  menu->addAction(printAction_);
  const QStringList recent = RecentDesigns();
  if (!recent.isEmpty()) {
    menu->addSeparator();
    for (const QString& path : recent) {
      // Each recent file is listed by its native path and opens through OpenDesignFile, which
      // drops it from the list when it is missing.
      QAction* open = menu->addAction(Native(path));
      connect(open, &QAction::triggered, this,
              [this, path] { Dispatch([this, path] { OpenDesignFile(path); }); });
    }
  }
  menu->addSeparator();
  QAction* recompute = menu->addAction(QStringLiteral("按当前大气压力重新计算全部"));
  // The action is disabled for an empty worksheet. pressurePa_ is read when the item is triggered,
  // not when the menu is built.
  recompute->setEnabled(worksheet_.Count() > 0);
  connect(recompute, &QAction::triggered, this,
          [this] { Dispatch([this] { worksheet_.RecomputeAt(pressurePa_); }); });
}

bool TChartWindow::SettleLastSave() {
  // LastSaveFailed is consulted only after the pending write has finished, so a write still in
  // progress is also judged.
  worksheet_.WaitUntilSaved();
  while (worksheet_.LastSaveFailed()) {
    const QString file = worksheet_.FilePath();
    switch (AskAboutUnsaved(QString::fromUtf8(kLastSaveFailedText).arg(Native(file)))) {
      case UnsavedChoice::Cancel:
        return false;
      case UnsavedChoice::Discard:
        stateList_->ShowMessage(QString::fromUtf8(kChangesDiscardedText));
        return true;
      case UnsavedChoice::SaveElsewhere:
        // A cancelled or refused 另存为… leaves the file path unchanged, so LastSaveFailed still
        // holds and the question comes again.
        SaveDesignAs();
        // Kept elsewhere when the document is another file now; otherwise asked again.
        if (worksheet_.FilePath() != file) worksheet_.WaitUntilSaved();
        break;
    }
  }
  return true;
}

// Cancel is both the default and the escape button. Any close that is not a click on the other two
// buttons also ends as Cancel, so changes are only moved or lost by an explicit choice.
UnsavedChoice TChartWindow::AskWithUnsavedBox(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("更改没有保存"), text, QMessageBox::NoButton,
                  this);
  QPushButton* elsewhere = box.addButton(QStringLiteral("另存为…"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QStringLiteral("放弃更改"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == elsewhere) return UnsavedChoice::SaveElsewhere;
  if (box.clickedButton() == discard) return UnsavedChoice::Discard;
  return UnsavedChoice::Cancel;
}

// Only a click on 接管 returns true; Enter, Esc and closing the box all decline.
bool TChartWindow::AskWithTakeOverBox(const QString& warning) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("接管文件"), warning, QMessageBox::NoButton,
                  this);
  QPushButton* take = box.addButton(QStringLiteral("接管"), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  return box.clickedButton() == take;
}

// The lock is checked again because it may have been released since the menu was built. The path,
// host and process fill %1, %2 and %3 of the warning in that order.
void TChartWindow::TakeOverFile() {
  if (!worksheet_.LockedByAnother()) return;
  const QString warning = QString::fromUtf8(kTakeOverWarningText)
                              .arg(Native(worksheet_.FilePath()), worksheet_.LockHost(),
                                   QString::number(worksheet_.LockProcess()));
  if (!ConfirmTakeOver(warning)) return;
  // The outcome reaches the status line as the worksheet's own message.
  worksheet_.TakeOverFile();
}

// The current document is settled before any dialog opens, so cancelling the unsaved-changes
// question never shows the file dialog. A non-empty refusal from NewFile goes to the status line,
// and that file is not remembered.
void TChartWindow::NewDesign() {
  if (!SettleLastSave()) return;
  const FileChoice choice = ChooseDesignFile(true, kDesignFilter, QStringLiteral("新建设计"));
  if (choice.path.isEmpty()) return;
  const QString path = WithDesignSuffix(choice.path);
  lastFolder_ = QFileInfo(path).absolutePath();
  const QString refusal = worksheet_.NewFile(path);
  if (!refusal.isEmpty()) {
    stateList_->ShowMessage(refusal);
    return;
  }
  RememberDesign(path);
  stateList_->ShowMessage(QString::fromUtf8(kDesignCreatedText).arg(Native(path)));
}

// Settling is left to OpenDesignFile, which skips it when the chosen file is already the document.
void TChartWindow::OpenDesign() {
  const FileChoice choice = ChooseDesignFile(false, kDesignFilter, QStringLiteral("打开设计"));
  if (choice.path.isEmpty()) return;
  lastFolder_ = QFileInfo(choice.path).absolutePath();
  OpenDesignFile(choice.path);
}

void TChartWindow::OpenDesignFile(const QString& path) {
  // A name that is there but no regular file (a pipe, a device) is the worksheet's to refuse.
  if (!QFileInfo::exists(path)) {
    if (!settingsPath_.isEmpty()) {
      QStringList recent = RecentDesigns();
      recent.removeAll(QFileInfo(path).absoluteFilePath());
      QSettings(settingsPath_, QSettings::IniFormat).setValue(kRecentKey, recent);
    }
    stateList_->ShowMessage(QString::fromUtf8(kDesignMissingText).arg(Native(path)));
    return;
  }
  // Reopening the document's own file does not ask about its unsaved changes; the two paths are
  // compared as QFileInfo objects, not as strings.
  if (QFileInfo(path) != QFileInfo(worksheet_.FilePath()) && !SettleLastSave()) return;
  // The store's own words about the file (read-only, set aside), which the list shows as they
  // come, stand; otherwise the list says the file is open.
  bool said = false;
  // said is captured by reference, so the connection is dropped right after OpenFile; it records
  // only messages posted during that call.
  const auto heard =
      connect(&worksheet_, &Worksheet::statusMessagePosted, this, [&said] { said = true; });
  worksheet_.OpenFile(path);
  disconnect(heard);
  // A refused file left the document as it was: it is not one to choose again.
  if (QFileInfo(worksheet_.FilePath()) != QFileInfo(path)) return;
  // Only a file that became the document joins the recent files.
  RememberDesign(path);
  if (!said) stateList_->ShowMessage(QString::fromUtf8(kDesignOpenedText).arg(Native(path)));
}

// Unlike NewDesign, this does not settle the last save first, which is what lets SettleLastSave
// call it to keep failed changes in another file.
void TChartWindow::SaveDesignAs() {
  const FileChoice choice = ChooseDesignFile(true, kDesignFilter, QStringLiteral("另存为"));
  if (choice.path.isEmpty()) return;
  const QString path = WithDesignSuffix(choice.path);
  lastFolder_ = QFileInfo(path).absolutePath();
  const QString refusal = worksheet_.SaveAs(path);
  if (!refusal.isEmpty()) {
    stateList_->ShowMessage(refusal);
    return;
  }
  RememberDesign(path);
  stateList_->ShowMessage(QString::fromUtf8(kDesignSavedText).arg(Native(path)));
}

}  // namespace nimbrel
