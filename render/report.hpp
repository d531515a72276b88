// SPDX-License-Identifier: MIT
#pragma once
// The design report: a design file's system designs handed in on A4 pages, in Chinese. A cover
// block with the file's particulars, then each design from a new page: its inputs written as air
// (t, φ, d, h of W and N), its states, its processes, its loads and its own chart (that design's
// states and lines alone, fitted to them). Every page carries "第 n 页 共 m 页", the file's name
// and the date at its foot. Painted on any paged device: a QPdfWriter for a file, a QPrinter for
// the print dialog.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "worksheet/file_format.hpp"
#include "worksheet/project.hpp"
#include "worksheet/state.hpp"

class QPagedPaintDevice;

namespace nimbrel {

// Why a report is not written. In kReportNoDesignsText and kReportDesignRefusedText %1 is the
// design's name; in kReportDesignRefusedText %2 why it cannot be worked out now.
inline constexpr const char* kReportNoDesignsText = "文件中没有系统设计";
inline constexpr const char* kReportUnknownDesignText = "列表中没有设计“%1”";
inline constexpr const char* kReportDesignRefusedText = "设计“%1”现在无法计算：%2";
inline constexpr const char* kReportNotPaintedText = "报告无法绘制";

// One design of the report: its chain (DesignOrigin::chain) and the name it is reported under.
struct ReportDesign {
  std::uint64_t chain = 0;
  QString name;
};

// What a report shows: the worksheet's states (the designs' states, their W and N among them),
// the particulars for the cover, the designs in the order they are reported, the file's name for
// the foot of each page (no folder; empty for the auto-saved worksheet) and the date written on
// the cover and at each page's foot.
struct DesignReportInput {
  std::vector<WorksheetState> states;
  ProjectInfo project;
  std::vector<ReportDesign> designs;
  QString fileName;
  QDate date;
};

// The report of every system design of `contents`, in list order, each named as the file names it
// (DesignName: the stored name, else its default), with the file's particulars.
DesignReportInput ReportOfContents(const WorksheetContents& contents, const QString& fileName,
                                   const QDate& date);

// Paints the report of `in` on `device`, from its first page: the device's page size and
// margins are taken as they are set (A4 portrait with 15 mm margins for DesignReportPdf; a
// printer's as chosen), laid out once to count the pages and then drawn. Each design is worked
// out again from its recipe first. Returns false with `why` (when given) set, drawing nothing,
// for no design (kReportNoDesignsText), for a chain `states` does not hold
// (kReportUnknownDesignText) and for a design that cannot be worked out now
// (kReportDesignRefusedText with RefusalText of the failure); and false with
// kReportNotPaintedText when the device refused a page or the painter.
bool PaintDesignReport(QPagedPaintDevice& device, const DesignReportInput& in, QString* why);

// The report as a PDF file's bytes: A4 portrait, 15 mm margins, 300 dpi, titled with the project's
// name (else "空调系统设计报告"). Nothing, with `why` set as PaintDesignReport sets it, when it
// cannot be painted.
std::optional<QByteArray> DesignReportPdf(const DesignReportInput& in, QString* why);

}  // namespace nimbrel
