// SPDX-License-Identifier: MIT
#pragma once
// The chart window: the chart view (chart_view.hpp) with its buttons, and the worksheet's state
// list beside it (ui/worksheet/state_list.hpp) with the tool panel under it. The window assembles
// them, keeps its geometry and answers the 文件 menu and the exports; what the chart shows and
// how the pointer moves it is the view's.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "render/report.hpp"
#include "ui/chart/chart_print.hpp"
#include "ui/chart/chart_view.hpp"
#include "ui/toolkit/form.hpp"

class QAction;
class QDate;
class QDialog;
class QPainter;
class QPrinter;
class QPushButton;
class QSplitter;

namespace nimbrel {

class TToolPanel;
class TStateList;
class Worksheet;

// The status line after 导出…. In kExportedText, kExportNotCreatedText, kExportIncompleteText and
// kExportNotDrawnText %1 is the file's path, in kExportNoFolderText the folder's; kExportKeptText
// follows kExportIncompleteText when a file of that name was there before.
inline constexpr const char* kExportedText = "已导出到 %1。";
inline constexpr const char* kExportSuffixText =
    "无法导出：只能导出为 .csv、.png、.svg 或 .pdf 文件。";
inline constexpr const char* kExportNoFolderText = "无法导出：文件夹 %1 不存在。";
inline constexpr const char* kExportNotCreatedText =
    "无法导出：无法创建 %1（文件夹或原有文件不允许写入）。";
inline constexpr const char* kExportIncompleteText = "无法导出：%1 没能完整写出（磁盘可能已满）。";
inline constexpr const char* kExportKeptText = "原有文件保持不变。";
// Design files: %1 the path.
inline constexpr const char* kDesignOpenedText = "已打开设计文件 %1。";
inline constexpr const char* kDesignSavedText = "设计已保存到 %1，此后的更改都保存在这里。";
inline constexpr const char* kDesignCreatedText = "已新建设计文件 %1。";
inline constexpr const char* kDesignMissingText = "找不到设计文件 %1。";
inline constexpr int kRecentDesignCount = 8;
// The document's last changes could not be written to its file (%1) when it is to be let go.
inline constexpr const char* kLastSaveFailedText =
    "最近的更改没能保存到 %1，文件里没有它们。要把设计另存为其他文件、放弃这些更改，还是取消？";
inline constexpr const char* kChangesDiscardedText = "没能保存的更改已放弃。";
// Before 接管文件…: %1 the file's path, %2 the host and %3 the process id its lock names.
inline constexpr const char* kTakeOverWarningText =
    "锁文件表明主机 %2 上的进程 %3 正在使用 %1。只有确定那个 Nimbrel 已经不在运行"
    "（那台电脑已关机，或程序已崩溃）时才接管。如果它仍在运行，两边会互相覆盖对方的更改，"
    "一方的更改会丢失。要接管吗？";

// What to do with changes whose writing failed, before the document is let go.
enum class UnsavedChoice { SaveElsewhere, Discard, Cancel };
inline constexpr const char* kExportNotDrawnText = "无法导出：无法绘制 %1 的内容。";

// The status line after 导出设计报告…. In kReportExportedText %1 is the report's path, %2 the load
// table's; in kReportRefusedText %1 why the design cannot be worked out now; in
// kReportWithoutLoadsText %1 the report's path, %2 why its load table was not written.
inline constexpr const char* kReportExportedText = "已导出设计报告到 %1，负荷表到 %2。";
inline constexpr const char* kReportNoDesignText = "无法导出设计报告：列表中还没有系统设计。";
inline constexpr const char* kReportRefusedText = "无法导出设计报告：%1";
inline constexpr const char* kReportWithoutLoadsText = "已导出设计报告到 %1，但负荷表没有导出：%2";

// The status line after 复制设计 (%1 the design's name), and for a design no longer in the list.
inline constexpr const char* kDesignCopiedText = "已将设计“%1”的状态与负荷复制到剪贴板。";
inline constexpr const char* kDesignGoneText = "这个设计已不在列表中。";

// A file chosen in a file dialog, and the file type (one of the dialog's filters, as it was
// offered) it was chosen under; empty when the user cancelled.
struct FileChoice {
  QString path;
  QString filter;
};

// The chart window's file dialog, in Chinese whatever the locale: `save` asks for a file to
// export to (and, once the chosen type's suffix is added, whether to replace one that is there),
// else for one to import. Qt's own dialog rather than the desktop's, so that its words are ours.
// The dialog opens at `start`: an existing folder, or a file's path, whose folder it opens in
// with the file's name offered (empty: the working folder).
// `title` names the dialog and its button (empty: 导出 or 导入).
FileChoice AskForFile(QWidget* parent, bool save, const QString& filters, const QString& start,
                      const QString& title = {});

// The chart's buttons and the line beside them that says how to move the chart.
inline constexpr const char* kFullChartText = "全图";
inline constexpr const char* kFitStatesText = "适合状态";
inline constexpr const char* kChartHintText =
    "滚轮缩放，中键或按住空格拖动平移，Home 显示全图，Ctrl+单击添加状态";

// The chart window, titled "焓湿图": the chart view (TChartView) at the pressure `pressurePa`
// refers to, under its buttons 全图 and 适合状态, and the state list on its right with the tool
// panel (ui/worksheet/tool_panel.hpp) under it, each side's share set by the user with splitters.
// Ctrl+Z and Ctrl+Shift+Z undo and redo the worksheet's changes. The worksheet and the pressure
// must outlive it.
class TChartWindow : public TForm {
 public:
  TChartWindow(Worksheet& worksheet, const double& pressurePa, QWidget* parent = nullptr);
  ~TChartWindow() override;

  // The chart, left of the splitter between it and the state list with the tool panel, under
  // the chart's buttons.
  TChartView& Chart() const { return *chart_; }
  // The state list beside the chart.
  TStateList& StateList() const { return *stateList_; }
  // The tool panel under the state list.
  TToolPanel& ToolPanel() const { return *toolPanel_; }
  // The window's geometry, its splitters' places, the widths the user gave the list's columns and
  // the part of the chart in view (taken only
  // when the list is empty; else the view stays on the states) are read from
  // the settings file `path` (INI) now, when it holds them, and written there whenever the window
  // is hidden and when it is destroyed. Not called: the window remembers nothing.
  void RememberGeometryIn(const QString& path);
  // The chart's buttons above it: 全图 shows the full chart, 适合状态 the worksheet's states
  // (TChartView::ShowFullChart, FitStates).
  QPushButton* FullChartButton() const { return fullChart_; }
  QPushButton* FitStatesButton() const { return fitStates_; }

  // Asks the user for a file: `save` for an export (a file to write), else for 导入… (one to
  // read), offering the file types of `filters` (QFileDialog's form, ";;" between them), opened
  // at `start` (AskForFile's: for an export ExportPath, for 导入… the last folder chosen or
  // ExportFolder). Returns the path as chosen (empty when the user cancels) with the type chosen
  // with it. The program asks with AskForFile; tests put their own choice here.
  std::function<FileChoice(bool save, const QString& filters, const QString& start)> ChooseFile;
  // The folder of the last file chosen in this window's file dialogs; empty before the first.
  const QString& LastFolder() const { return lastFolder_; }
  // The folder every export opens in: the design file's, or the documents folder
  // (QStandardPaths::DocumentsLocation, the home folder where there is none) for the auto-saved
  // worksheet.
  QString ExportFolder() const;
  // The file an export offers: `name` made one safe file name (SafeFileName, DocumentName when
  // nothing is left of it) with `suffix` ("" when the dialog's type adds it), in ExportFolder.
  QString ExportPath(const QString& name, const QString& suffix) const;
  // The name the chart and the list are offered under: the design file's name without its
  // suffix, or 焓湿图 for the auto-saved worksheet.
  QString DocumentName() const;
  // Design files (.nimbrel) through the 文件 menu beside the list: 新建… starts an empty design
  // in a new file, 打开… opens one, 另存为… keeps the design in a file of the user's choosing;
  // each makes that file the document's (Worksheet::OpenFile, NewFile, SaveAs), adds it to the
  // recent files (at most kRecentDesignCount, kept in the window's settings file) and names it
  // in the window's title. The outcome is said in the status line. ChooseDesignFile asks for the
  // file (`save` for 新建… and 另存为…) under the dialog title `title`; tests put their own here.
  std::function<FileChoice(bool save, const QString& filters, const QString& title)>
      ChooseDesignFile;
  void NewDesign();
  void OpenDesign();
  void SaveDesignAs();
  // Opens `path` as 打开… does once the file is chosen; a missing file is refused with
  // kDesignMissingText and left out of the recent files, anything else that is not a regular
  // file with kDesignRefusedText.
  void OpenDesignFile(const QString& path);
  // Before the document is let go (新建…, 打开…, a recent file, the program's end): waits for its
  // last change to be written; when that failed, asks with AskAboutUnsaved (kLastSaveFailedText)
  // and 另存为… (SaveDesignAs, asked again when it is cancelled or refused), discards the
  // changes (kChangesDiscardedText in the status line) or cancels. Returns whether the document
  // may be let go.
  bool SettleLastSave();
  // Asks the question `text` with the buttons 另存为…, 放弃更改 and 取消 (the default); tests put
  // their own here.
  std::function<UnsavedChoice(const QString& text)> AskAboutUnsaved;
  // 文件 → 接管文件…, offered while another running copy holds the document's file (its lock
  // names host and process): asks with ConfirmTakeOver (kTakeOverWarningText) and takes it over
  // (Worksheet::TakeOverFile), which says the outcome in the status line.
  void TakeOverFile();
  // Asks the yes-or-no question `warning`, 取消 the default; tests put their own here.
  std::function<bool(const QString& warning)> ConfirmTakeOver;
  // The recent design files, newest first.
  QStringList RecentDesigns() const;
  // The window's title: "焓湿图 — " and the document's name (工作表 for the auto-saved
  // worksheet, else the file's name), with （只读） when changes are not saved.
  QString TitleText() const;
  // Writes what the file's suffix asks for (in any letter case): .csv the state list (the
  // worksheet's CSV), .png the chart as the view shows it, .svg the same as a scalable picture
  // of the same size in pixels, titled "焓湿图", .pdf the chart on an A4 landscape page under
  // ExportHeading with today's date. Each is written beside its place first and replaces an
  // existing file only once written whole, so a failed export leaves the folder as it was.
  // Returns the message for the status line: kExportedText, kExportNoFolderText,
  // kExportNotCreatedText, kExportIncompleteText (with kExportKeptText when there was a file),
  // kExportNotDrawnText when the picture could not be painted, or kExportSuffixText for any other
  // suffix (nothing written).
  QString ExportTo(const QString& path);
  // 导出… and 导入…: a file from ChooseFile, then ExportTo or the worksheet's CSV import, with
  // the outcome (the rows skipped, with their line numbers) in the status line. 导出… offers
  // DocumentName. A name to export to without one of ExportTo's suffixes takes the suffix of the
  // chosen type: "design" with the PNG type is written to design.png.
  void Export();
  void Import();
  // Writes the report of the system design `chain` (DesignOrigin::chain) to `path`: the A4 PDF
  // of render/report.hpp for that design alone, named by DesignName, with the document's file
  // name and today's date at each page's foot; and the load table as CSV (DesignLoadsCsv) beside
  // it, named <name>-负荷表.csv. Each file replaces an existing one only once written whole.
  // Returns the message for the status line: kReportExportedText, kReportNoDesignText for a
  // chain the list does not hold, kReportRefusedText for a design that cannot be worked out now,
  // ExportTo's refusals for the PDF, kReportWithoutLoadsText when only the CSV failed.
  QString WriteDesignReport(const QString& path, std::uint64_t chain);
  // 打印…: asks with AskToPrint what to print and on which printer, offering `offered`, prints it
  // there with PrintOn and says the outcome in the status line. The 文件 menu's 打印… (PrintAction,
  // Ctrl+P anywhere in the window) offers the report of the design the 系统设计 tab shows, or the
  // chart where it shows none; the chart's context menu offers the chart.
  void Print(PrintContent offered);
  // 文件 → 打印… with its shortcut Ctrl+P.
  QAction* PrintAction() const { return printAction_; }
  // Prints `content` on `printer` as it is set up (its page size, orientation, margins and
  // resolution): the chart as the view shows it on one page under ExportHeading with today's
  // date, scaled to the page (PaintChartPage); or the report (render/report.hpp) of the design
  // the 系统设计 tab shows, or of every design in the list. Returns the message for the status
  // line: kPrintedToFileText or kPrintedText; kPrintNotCreatedText for a file that cannot be
  // made, kPrintNoPrinterText when the printer would not start, kPrintIncompleteText when it did
  // not take every page, kPrintNoDesignText for a report without a design, kPrintRefusedText
  // with the report's reason for a design that cannot be worked out now.
  QString PrintOn(QPrinter& printer, PrintContent content);
  // Asks what to print and on which printer: TPrintChoice, offering `offered`, then Qt's print
  // dialog for `printer` (MakePrintDialog) or its print preview, which paints with PrintOn and
  // prints from there itself, saying so in the status line. `printer` comes set for A4 at high
  // resolution; the dialogs turn it portrait for the report and landscape for the chart and name
  // the job after what is printed. Returns what to print on `printer` now, or nothing (cancelled,
  // or printed from the preview). Tests put their own here.
  std::function<std::optional<PrintContent>(QPrinter& printer, PrintContent offered)> AskToPrint;
  // 导出设计报告…: the design whose loads the 系统设计 tab shows, to a PDF file from ChooseFile
  // (offered as the design's name, ".pdf" added to a name without it), with WriteDesignReport's
  // outcome in the status line.
  void ExportDesignReport();
  // 文件 → 项目信息…: the particulars' dialog (TProjectDialog, window-modal, not blocking), whose
  // 确定 sets them as one undo step; returns it.
  QDialog* EditProject();
  // 复制设计: the design `chain`'s states and loads as one table (DesignTableTsv) on the
  // clipboard. 导出设计表…: the same as CSV (DesignTableCsv) to a file from ChooseFile, offered as
  // the design's name with ".csv" in ExportFolder, ".csv" added to a name without it, written
  // whole or not at all. Each says its outcome in the status line (kDesignCopiedText,
  // kExportedText, ExportTo's refusals; kDesignGoneText for a chain the list no longer holds).
  // The 文件 menu offers both for the design the 系统设计 tab shows, a header of the list for its
  // own.
  void CopyDesign(std::uint64_t chain);
  void ExportDesignTable(std::uint64_t chain);

 protected:
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SaveGeometry() const;
  // The splitter between the state list and the tool panel.
  QSplitter& ListSplitter() const;
  // The 文件 menu with its recent files, built anew when it opens; the title after a change of
  // the document's file.
  void FillFileMenu();
  void ShowTitle();
  void RememberDesign(const QString& path);
  // The message boxes AskAboutUnsaved and ConfirmTakeOver ask with by default.
  UnsavedChoice AskWithUnsavedBox(const QString& text);
  bool AskWithTakeOverBox(const QString& warning);
  // The print dialogs, as AskToPrint asks by default.
  std::optional<PrintContent> AskWithPrintDialogs(QPrinter& printer, PrintContent offered);
  // The name of what `content` prints: the design's, or the document's (DocumentName; 设计报告
  // for the reports of the auto-saved worksheet).
  QString PrintName(PrintContent content) const;
  // The report of the designs `chains` as the document holds them now, named as the list names
  // them, with the document's file name and today's date.
  DesignReportInput ReportInput(const std::vector<std::uint64_t>& chains) const;

  Worksheet& worksheet_;
  const double& pressurePa_;
  QSplitter* sides_;  // the chart | the list over the panel
  QPushButton* fullChart_;
  QPushButton* fitStates_;
  TStateList* stateList_;
  TToolPanel* toolPanel_;
  TChartView* chart_;
  QAction* printAction_;
  QString settingsPath_;
  QString lastFolder_;
};

}  // namespace nimbrel
