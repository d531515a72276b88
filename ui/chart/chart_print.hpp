// SPDX-License-Identifier: MIT
#pragma once
// Printing from the chart window: what to print (the chart or the design report), the small
// choice asked before Qt's print dialog, and Qt's own dialogs in Chinese. What is painted on the
// pages comes from the window (TChartWindow::PrintOn), through the render layer.

#include <QDialog>
#include <QString>
#include <QTranslator>
#include <memory>

class QPrintDialog;
class QPrinter;
class QRadioButton;

namespace nimbrel {

// What 打印… prints: the chart as the view shows it, on one page; the report of the design the
// 系统设计 tab shows; or the report of every design in the list.
enum class PrintContent { Chart, Report, AllReports };

// The status line after 打印…. In kPrintedToFileText %1 is the file's path, in kPrintedText the
// printer's name; kPrintNoPrinterText names the printer that refused the job, kPrintNotCreatedText
// the file that could not be made, kPrintIncompleteText the printer or file that did not take
// every page.
inline constexpr const char* kPrintedToFileText = "已打印到 %1。";
inline constexpr const char* kPrintedText = "已发送到打印机 %1。";
inline constexpr const char* kPrintNoPrinterText = "无法打印：打印机 %1 不能接受打印任务。";
inline constexpr const char* kPrintNotCreatedText =
    "无法打印：无法创建 %1（文件夹或原有文件不允许写入）。";
inline constexpr const char* kPrintIncompleteText = "无法打印：%1 没能收到全部页面。";
inline constexpr const char* kPrintNoDesignText = "无法打印设计报告：列表中还没有系统设计。";
// %1: why the report cannot be drawn (render/report.hpp's reasons).
inline constexpr const char* kPrintRefusedText = "无法打印设计报告：%1。";
// The choice before the print dialog: its title, the two contents and its buttons.
inline constexpr const char* kPrintTitleText = "打印";
inline constexpr const char* kPrintChartText = "焓湿图（当前显示的部分）";
inline constexpr const char* kPrintReportText = "设计报告：%1";
inline constexpr const char* kPrintNoReportText = "设计报告（系统设计页上还没有设计）";
inline constexpr const char* kPrintAllReportsText = "全部设计的报告（%1 个设计）";
inline constexpr const char* kPrintNoDesignsText = "全部设计的报告（列表中还没有系统设计）";
inline constexpr const char* kPrintPreviewText = "预览…";
inline constexpr const char* kPrintButtonText = "打印…";

// Qt's own words (in its dialogs' columns, buttons and menus) in Chinese while an object of this
// class lives, whatever the locale: the chart window's dialogs speak as the window does, while the
// main window keeps the platform's own. Nothing changes when Qt's translations are not installed.
class ChineseQtTexts {
 public:
  ChineseQtTexts();
  ~ChineseQtTexts();
  ChineseQtTexts(const ChineseQtTexts&) = delete;
  ChineseQtTexts& operator=(const ChineseQtTexts&) = delete;

 private:
  QTranslator texts_;
  bool installed_ = false;
};

// The choice before the print dialog, titled 打印: 焓湿图, 设计报告 of the design `reportName`
// (not offered when it is empty: no design shown) or the reports of all `designCount` designs
// (not offered for none), `offered` chosen at first where it is offered (else the chart), and
// 预览… (Qt's print preview), 打印… (Qt's print dialog) or 取消.
class TPrintChoice : public QDialog {
 public:
  TPrintChoice(PrintContent offered, const QString& reportName, int designCount,
               QWidget* parent = nullptr);

  // The content chosen now.
  PrintContent Content() const;
  // After exec: whether 预览… rather than 打印… closed the dialog.
  bool PreviewAsked() const { return preview_; }

 private:
  QRadioButton* chart_;
  QRadioButton* report_;
  QRadioButton* allReports_;
  bool preview_ = false;
};

// Qt's print dialog for `printer`, titled 打印, with `file` offered for printing to a file (Qt's
// own would be the working folder's print.pdf).
std::unique_ptr<QPrintDialog> MakePrintDialog(QPrinter& printer, const QString& file,
                                              QWidget* parent);

}  // namespace nimbrel
