// SPDX-License-Identifier: MIT
#pragma once
// The chart window: the h–d chart (焓湿图) of chart/ painted at the program's pressure, with the
// worksheet's states, and the worksheet's state list beside it (ui/worksheet/state_list.hpp). The
// numbers and the geometry live in chart/; this window converts its places to Qt's types, paints
// them and answers the pointer.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chart/chart.hpp"
#include "render/chart_export.hpp"
#include "render/chart_painter.hpp"
#include "render/chart_pictures.hpp"
#include "ui/toolkit/form.hpp"

class QContextMenuEvent;
class QDate;
class QMouseEvent;
class QPainter;
class QPushButton;
class QSplitter;
class QWheelEvent;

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
inline constexpr const char* kExportNotDrawnText = "无法导出：无法绘制 %1 的内容。";

// The status line after 导出设计报告…. In kReportExportedText %1 is the report's path, %2 the load
// table's; in kReportRefusedText %1 why the design cannot be worked out now; in
// kReportWithoutLoadsText %1 the report's path, %2 why its load table was not written.
inline constexpr const char* kReportExportedText = "已导出设计报告到 %1，负荷表到 %2。";
inline constexpr const char* kReportNoDesignText = "无法导出设计报告：列表中还没有系统设计。";
inline constexpr const char* kReportRefusedText = "无法导出设计报告：%1";
inline constexpr const char* kReportWithoutLoadsText = "已导出设计报告到 %1，但负荷表没有导出：%2";

// A file chosen in a file dialog, and the file type (one of the dialog's filters, as it was
// offered) it was chosen under; empty when the user cancelled.
struct FileChoice {
  QString path;
  QString filter;
};

// The chart window's file dialog, in Chinese whatever the locale: `save` asks for a file to
// export to (and, once the chosen type's suffix is added, whether to replace one that is there),
// else for one to import. Qt's own dialog rather than the desktop's, so that its words are ours.
// The dialog opens in `folder` (empty: the working folder).
// `title` names the dialog and its button (empty: 导出 or 导入).
FileChoice AskForFile(QWidget* parent, bool save, const QString& filters, const QString& folder,
                      const QString& title = {});

// The tooltip over the chart where no state is near: the air at the pointer, with its values, or
// fog beyond the saturation curve, with the pointer's d and h.
inline constexpr const char* kPointerTipText = "指针处（Ctrl+单击添加此状态）";
inline constexpr const char* kFogTipText = "指针处在饱和曲线以外（雾区）";
// The chart's buttons and the line beside them that says how to move the chart.
inline constexpr const char* kFullChartText = "全图";
inline constexpr const char* kFitStatesText = "适合状态";
inline constexpr const char* kChartHintText = "滚轮缩放，中键或按住空格拖动平移，Ctrl+单击添加状态";

// The chart window, titled "焓湿图": the chart at the pressure `pressurePa` refers to, with the
// worksheet's states (each placed by its own pressure) and the lines of their processes, and the
// state list on its right with the tool panel (ui/worksheet/tool_panel.hpp) under it, each
// side's share set by the user with splitters. It follows the worksheet (every change draws
// again) and the pressure (Refresh when its owner changed it, and at the latest on the next
// paint), shows a state's values in a tooltip (and the values of the air at the pointer where no
// state is near), rings the states selected in the list, selects a state's row when its point is
// clicked and offers "复制图像" (the chart area's picture to the clipboard) in its context menu.
// Ctrl+Z and Ctrl+Shift+Z undo and redo the worksheet's changes.
//
// The chart moves: the wheel zooms about the pointer, a drag with the middle button or with Space
// held moves it, Home and 全图 show the full chart again, 适合状态 the worksheet's states; lines,
// scales and labels are drawn for the part in view. Ctrl+click adds the state at the pointer.
// The worksheet and the pressure must outlive it.
class TChartWindow : public TForm {
 public:
  TChartWindow(Worksheet& worksheet, const double& pressurePa, QWidget* parent = nullptr);
  ~TChartWindow() override;

  // The state list beside the chart.
  TStateList& StateList() const { return *stateList_; }
  // The tool panel under the state list.
  TToolPanel& ToolPanel() const { return *toolPanel_; }
  // The part of the window the chart is painted in: the left side of the splitter between the
  // chart and the state list with the tool panel, under the chart's buttons, in window pixels.
  QRectF ChartArea() const;
  // The window's geometry, its splitters' places and the part of the chart in view are read from
  // the settings file `path` (INI) now, when it holds them, and written there whenever the window
  // is hidden and when it is destroyed. Not called: the window remembers nothing.
  void RememberGeometryIn(const QString& path);
  // The chart's mapping at the window's present size and view.
  ChartMapping Mapping() const;

  // The part of the chart in view; the full chart at first.
  const ChartView& View() const { return view_; }
  // Shows `view` (as ClampView makes it): builds the lines for it and draws again.
  void SetView(const ChartView& view);
  // Home and 全图: the full chart.
  void ShowFullChart();
  // 适合状态: the closest view with every state drawn in it and a margin around them
  // (FitView); the full chart when none is drawn.
  void FitStates();
  // The chart's buttons above it.
  QPushButton* FullChartButton() const { return fullChart_; }
  QPushButton* FitStatesButton() const { return fitStates_; }
  // Ctrl+click: adds the state at `point` (window pixels, inside the frame) to the worksheet: its
  // (d, h) at the pressure in use, with the recipe of mode 0 (已知 QE,D) for that h and d, and
  // says so in the state list's status line (kStateAddedText), or why not (the solver's refusal:
  // air beyond saturation, for one), changing nothing.
  void AddStateAt(const QPointF& point);

  // Asks the user for a file: `save` for 导出… (a file to write), else for 导入… (one to read),
  // offering the file types of `filters` (QFileDialog's form, ";;" between them). Returns the
  // path as chosen (empty when the user cancels) with the type chosen with it. The program asks
  // with AskForFile, opened in LastFolder; tests put their own choice here.
  std::function<FileChoice(bool save, const QString& filters)> ChooseFile;
  // The folder of the last file chosen for 导出… or 导入… in this window; empty before the first.
  const QString& LastFolder() const { return lastFolder_; }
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
  // kDesignMissingText and left out of the recent files.
  void OpenDesignFile(const QString& path);
  // The recent design files, newest first.
  QStringList RecentDesigns() const;
  // The window's title: "焓湿图 — " and the document's name (工作表 for the auto-saved
  // worksheet, else the file's name), with （只读） when changes are not saved.
  QString TitleText() const;
  // Writes what the file's suffix asks for (in any letter case): .csv the state list (the
  // worksheet's CSV), .png the chart area as shown, .svg the chart area as a scalable picture of
  // the same size in pixels, titled "焓湿图", .pdf the chart on an A4 landscape page under
  // ExportHeading with today's date. Each is written beside its place first and replaces an
  // existing file only once written whole, so a failed export leaves the folder as it was.
  // Returns the message for the status line: kExportedText, kExportNoFolderText,
  // kExportNotCreatedText, kExportIncompleteText (with kExportKeptText when there was a file),
  // kExportNotDrawnText when the picture could not be painted, or kExportSuffixText for any other
  // suffix (nothing written).
  QString ExportTo(const QString& path);
  // 导出… and 导入…: a file from ChooseFile, then ExportTo or the worksheet's CSV import, with
  // the outcome (the rows skipped, with their line numbers) in the status line. A name to export
  // to without one of ExportTo's suffixes takes the suffix of the chosen type: "design" with the
  // PNG type is written to design.png.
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
  // 导出设计报告…: the design whose loads the 系统设计 tab shows, to a PDF file from ChooseFile
  // (".pdf" added to a name without it), with WriteDesignReport's outcome in the status line.
  void ExportDesignReport();
  // The lines as last built.
  const ChartLines& Lines() const { return lines_; }
  // The pressure (Pa) the lines were last built for.
  double DrawnPressurePa() const { return drawnPressurePa_; }
  // The worksheet's states in order, placed on the chart at the present size.
  std::vector<ChartMarker> Markers() const;
  // The lines drawn between them (worksheet/links.hpp), for the rows selected in the list.
  std::vector<ChartLink> Links() const;
  // The tooltip text for the state drawn nearest to `point` (window pixels) within a few pixels;
  // else, over the chosen pair's ε written as ±∞ for a d that barely changed, its exact figure
  // (ExactHeatMoistureRatioTip); else, inside the frame, the air at the pointer: kPointerTipText
  // and the value lines of mode 0 for its (d, h) at the pressure in use, or kFogTipText with its
  // d and h where no such air exists; else an empty text.
  std::string TipAt(const QPointF& point) const;
  // The labels as the window paints them at its present size, pressure and states: the chart's
  // label layout measured in the window's fonts, kept clear of the newest state's value box. Worked
  // out again only when one of those changed.
  const ChartLabelLayout& Labels() const;
  // Where the newest state's value box is drawn (empty without states), as laid out with Labels.
  QRectF ValueBoxRect() const {
    Labels();
    return pictures_.Values().box;
  }
  // The size in pixels of a label's text in the window's font for its kind, its design size
  // times `scale` (ChartTextScale).
  static TextSize MeasureLabel(const std::string& text, ChartLabelKind kind, double scale);
  // MeasureLabel at the present size's text scale, as the window lays its labels out.
  TextMeasure LabelMeasure() const;

  // Rebuilds the lines when the pressure changed and draws again.
  void Refresh();
  // What the chart area shows, for a painter of its own: the states, the lines for the rows
  // selected in the list, the pressure the lines were built for, the view, the newest state
  // marked and the selected rows ringed.
  ChartDrawing Drawing() const;
  // The chart area as shown, in device pixels: what 复制图像 copies and a PNG export writes.
  QImage ChartPicture();
  // Puts ChartPicture on the clipboard.
  void CopyImage();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Builds the lines again when the pressure or the view is not the one they were built for.
  void FollowPressure();
  // The worksheet's states as the chart takes them.
  std::vector<ChartState> ChartStates() const;
  void SaveGeometry() const;
  // The splitter between the state list and the tool panel.
  QSplitter& ListSplitter() const;
  // Where the chart is drawn now: the window's size and pixel ratio, ChartArea, Mapping and the
  // lines as last built.
  ChartScene Scene() const;

  Worksheet& worksheet_;
  QSplitter* sides_;    // the chart | the list over the panel
  QWidget* chartPane_;  // the chart's place on its side, under its buttons
  QPushButton* fullChart_;
  QPushButton* fitStates_;
  TStateList* stateList_;
  TToolPanel* toolPanel_;
  // The 文件 menu with its recent files, built anew when it opens; the title after a change of
  // the document's file.
  void FillFileMenu();
  void ShowTitle();
  void RememberDesign(const QString& path);

  QString settingsPath_;
  QString lastFolder_;
  const double& pressurePa_;
  ChartView view_ = ChartView::Full();
  ChartLines lines_;
  double drawnPressurePa_ = 0;
  // The label layout and the pictures of the chart, worked out again only when the scene or the
  // worksheet's content (its states, the selection) changed.
  mutable ChartPictures pictures_;
  bool paintFailed_ = false;  // the last paint ended in an error, which has been reported
  // A move of the chart under way: where the drag began (window pixels) and the view then.
  bool panning_ = false;
  QPointF panFrom_;
  ChartView panView_;
  bool spaceHeld_ = false;  // Space is down: a drag with the left button moves the chart
};

}  // namespace nimbrel
