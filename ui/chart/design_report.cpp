// SPDX-License-Identifier: MIT
// The chart window's 导出设计报告…: the design the 系统设计 tab shows, handed in as an A4 PDF
// (render/report.hpp), with its load table as CSV beside it.

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "render/report.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/worksheet/design_tab.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/tool_panel.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/store.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

// Paths go into user messages with the platform's own separators, for display only.
QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

// Returns the status-line message for exporting design `chain` to `path`. Each failing step
// returns its own message and skips the later steps. The PDF is written first, then the CSV load
// table beside it.
QString TChartWindow::WriteDesignReport(const QString& path, std::uint64_t chain) {
  const auto& states = worksheet_.States();
  const std::vector<int> rows = DesignChainRows(states, chain);
  // A chain with no rows in the worksheet has nothing to report.
  if (rows.empty()) return QString::fromUtf8(kReportNoDesignText);
  const DesignReportInput in = ReportInput({chain});

  const QFileInfo info(path);
  // The folder is checked before the PDF is rendered, so a missing folder gets its own message.
  if (!info.absoluteDir().exists()) {
    return QString::fromUtf8(kExportNoFolderText).arg(Native(info.absolutePath()));
  }
  QString why;
  const std::optional<QByteArray> pdf = DesignReportPdf(in, &why);
  // DesignReportPdf reports why through `why`: the not-painted reason maps to the export's
  // not-drawn message, and any other reason is quoted in the refused message.
  if (!pdf) {
    return why == QString::fromUtf8(kReportNotPaintedText)
               ? QString::fromUtf8(kExportNotDrawnText).arg(Native(path))
               : QString::fromUtf8(kReportRefusedText).arg(why);
  }
  // This is recorded before anything is written, so a failed write can say whether an earlier file
  // was kept.
  const bool existed = info.exists();
  {
    // Whether the file can be made at all, which has a message of its own.
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
      return QString::fromUtf8(kExportNotCreatedText).arg(Native(path));
    }
    // Discards the probe's temporary file, leaving any existing file at `path` untouched.
    probe.cancelWriting();
  }
  // The old report is replaced only by a whole new one.
  if (!WriteFileWhole(path, *pdf)) {
    QString message = QString::fromUtf8(kExportIncompleteText).arg(Native(path));
    if (existed) message += QString::fromUtf8(kExportKeptText);
    return message;
  }

  // The chain's first row holds its DesignOrigin; std::get throws if that row holds another origin
  // kind.
  const WorksheetState& first = states[static_cast<std::size_t>(rows.front())];
  const auto& origin = std::get<DesignOrigin>(first.origin);
  const DesignRows where(states);
  // The outcome is recomputed from the chain's outdoor and room states at the first state's
  // pressure, only to build the load table.
  const DesignOutcome outcome = RunDesign(
      origin, states[static_cast<std::size_t>(where.Row(origin, DesignPoint::Outdoor))].state,
      states[static_cast<std::size_t>(where.Row(origin, DesignPoint::Room))].state,
      first.pressurePa);
  // For example, /x/a.b.pdf gives /x/a.b-负荷表.csv, because completeBaseName keeps every dot but the
  // last.
  const QString csvPath =
      info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral("-负荷表.csv"));
  const bool csvExisted = QFileInfo::exists(csvPath);
  if (!WriteFileWhole(csvPath, DesignLoadsCsv(DesignLoadRows(origin, outcome)))) {
    QString message = QString::fromUtf8(kExportIncompleteText).arg(Native(csvPath));
    if (csvExisted) message += QString::fromUtf8(kExportKeptText);
    // The PDF is already written, so the message reports it as exported without its loads.
    return QString::fromUtf8(kReportWithoutLoadsText).arg(Native(path), message);
  }
  return QString::fromUtf8(kReportExportedText).arg(Native(path), Native(csvPath));
}

// Holds a copy of all states, each chain with its name, the project info and today's date.
// fileName stays empty for an autosaved worksheet.
DesignReportInput TChartWindow::ReportInput(const std::vector<std::uint64_t>& chains) const {
  DesignReportInput in;
  in.states = worksheet_.States();
  for (const std::uint64_t chain : chains) {
    in.designs.push_back({chain, DesignName(in.states, worksheet_.Names(), chain)});
  }
  if (!worksheet_.IsAutoSaved()) in.fileName = QFileInfo(worksheet_.FilePath()).fileName();
  in.project = worksheet_.Project();
  in.date = QDate::currentDate();
  return in;
}

void TChartWindow::ExportDesignReport() {
  const std::optional<std::uint64_t> chain = toolPanel_->DesignTab().ShownChain();
  // No design shown on the 系统设计 tab: nothing to export.
  if (!chain) {
    stateList_->ShowMessage(QString::fromUtf8(kReportNoDesignText));
    return;
  }
  const FileChoice choice =
      ChooseFile(true, QStringLiteral("PDF 文档 (*.pdf)"),
                 ExportPath(DesignName(worksheet_.States(), worksheet_.Names(), *chain),
                            QStringLiteral(".pdf")));
  // An empty path means the file dialog was cancelled.
  if (choice.path.isEmpty()) return;
  // The folder is remembered even if the export then fails.
  lastFolder_ = QFileInfo(choice.path).absolutePath();
  QString path = choice.path;
  // The suffix is compared case-insensitively. For example, "报告" becomes "报告.pdf", while "a.PDF"
  // is kept as it is.
  if (QFileInfo(path).suffix().toLower() != u"pdf") path += QStringLiteral(".pdf");
  stateList_->ShowMessage(WriteDesignReport(path, *chain));
}

}  // namespace nimbrel
