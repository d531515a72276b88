// SPDX-License-Identifier: MIT
// The chart window's actions on the file's particulars and on one design as a whole: 项目信息…,
// 复制设计 and 导出设计表….

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>

#include "ui/chart/chart_window.hpp"
#include "ui/chart/project_dialog.hpp"
#include "ui/worksheet/state_list.hpp"
#include "worksheet/design_table.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/store.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

// Paths in status messages are shown with the platform's separators, so on Windows they read with
// backslashes.
QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// A chain counts as held when DesignChainRows finds at least one of its rows among the current
// states. CopyDesign and ExportDesignTable test this first, so a design removed after its menu was
// built gets kDesignGoneText instead of an empty table.
bool HoldsDesign(const Worksheet& worksheet, std::uint64_t chain) {
  return !DesignChainRows(worksheet.States(), chain).empty();
}

}  // namespace

// The dialog deletes itself when closed, so the returned pointer is only good until then. open()
// returns at once, so this method never waits for 确定.
QDialog* TChartWindow::EditProject() {
  auto* dialog = new TProjectDialog(worksheet_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Another file opened under it: its particulars are not the ones shown.
  connect(&worksheet_, &Worksheet::documentReset, dialog, &QDialog::reject);
  dialog->open();
  return dialog;
}

void TChartWindow::CopyDesign(std::uint64_t chain) {
  if (!HoldsDesign(worksheet_, chain)) {
    stateList_->ShowMessage(QString::fromUtf8(kDesignGoneText));
    return;
  }
  QApplication::clipboard()->setText(
      DesignTableTsv(worksheet_.States(), worksheet_.Names(), chain));
  stateList_->ShowMessage(QString::fromUtf8(kDesignCopiedText)
                              .arg(DesignName(worksheet_.States(), worksheet_.Names(), chain)));
}

void TChartWindow::ExportDesignTable(std::uint64_t chain) {
  if (!HoldsDesign(worksheet_, chain)) {
    stateList_->ShowMessage(QString::fromUtf8(kDesignGoneText));
    return;
  }
  const QString name = DesignName(worksheet_.States(), worksheet_.Names(), chain);
  // Cancelling returns before anything changes, leaving lastFolder_ and the status line as they
  // were.
  const FileChoice choice = ChooseFile(true, QStringLiteral("CSV 文件 (*.csv)"),
                                       ExportPath(name, QStringLiteral(".csv")));
  if (choice.path.isEmpty()) return;
  // The folder is remembered before it is checked, so the next dialog opens there even when this
  // export is refused.
  lastFolder_ = QFileInfo(choice.path).absolutePath();
  QString path = choice.path;
  // The suffix test ignores letter case: design.CSV is kept, design becomes design.csv, and
  // design.txt becomes design.txt.csv.
  if (QFileInfo(path).suffix().toLower() != u"csv") path += QStringLiteral(".csv");
  const QFileInfo info(path);
  if (!info.absoluteDir().exists()) {
    stateList_->ShowMessage(
        QString::fromUtf8(kExportNoFolderText).arg(Native(info.absolutePath())));
    return;
  }
  // Whether a file was there is read before writing, because after a failed WriteFileWhole that
  // decides whether kExportKeptText is added.
  const bool existed = info.exists();
  if (WriteFileWhole(path, DesignTableCsv(worksheet_.States(), worksheet_.Names(), chain))) {
    stateList_->ShowMessage(QString::fromUtf8(kExportedText).arg(Native(path)));
    return;
  }
  QString message = QString::fromUtf8(kExportIncompleteText).arg(Native(path));
  if (existed) message += QString::fromUtf8(kExportKeptText);
  stateList_->ShowMessage(message);
}

}  // namespace nimbrel
