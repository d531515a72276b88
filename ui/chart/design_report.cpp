// SPDX-License-Identifier: MIT
// The chart window's 导出设计报告…: a system design handed in as an A4 PDF in Chinese (its inputs,
// its states, its processes, its loads and the chart with the design drawn), with its load table
// as CSV beside it.

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <vector>

#include "calc/number_text.hpp"
#include "calc/report.hpp"
#include "faults/errors.hpp"
#include "process/process.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/worksheet/design_tab.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/tool_panel.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/store.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

// The page's resolution, dots per inch: fine enough for the chart's thin lines.
constexpr int kReportResolution = 300;
// The page's margins, mm.
constexpr double kReportMarginMm = 15;

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// The report's face: Song, as the chart's, named with the face it stands for here so that a
// run without the program's font substitutions still embeds a face with Chinese glyphs.
QFont ReportFont(double points, bool bold = false) {
  QFont font;
  font.setFamilies({QFont::substitute(QStringLiteral("宋体")), QStringLiteral("AR PL UMing CN")});
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// A number as the engineer typed it: up to 15 significant digits, no trailing zeros.
QString Typed(double value) { return QString::fromStdString(FormatGeneral(value, 15)); }

QString Percent(double fraction) {
  return QString::fromStdString(FormatFixed(fraction * 100.0L, 15, 1)) + QStringLiteral(" %");
}

// Text laid out down the pages of a report: lines and tables, each placed under the last, a new
// page begun when the next does not fit.
class ReportPages {
 public:
  ReportPages(QPdfWriter& writer, QPainter& painter)
      : writer_(writer), painter_(painter), page_(painter.viewport()), y_(page_.top()) {}

  void Title(const QString& text) { Line(text, ReportFont(16, true), 0.6); }
  void Heading(const QString& text) {
    y_ += LineHeight(ReportFont(10)) * 0.6;
    Line(text, ReportFont(12, true), 0.3);
  }
  void Text(const QString& text) { Line(text, ReportFont(10), 0.15); }

  // A table: `widths` the columns' shares of the page's width; the first column left-aligned, the
  // others right-aligned (numbers), the header row in bold.
  void Table(const QStringList& header, const std::vector<QStringList>& rows,
             const std::vector<double>& widths) {
    const QFont font = ReportFont(9.5);
    const double rowHeight = LineHeight(font) * 1.35;
    const auto drawRow = [&](const QStringList& cells, bool bold) {
      if (y_ + rowHeight > page_.bottom()) NewPage();
      painter_.setFont(ReportFont(9.5, bold));
      double x = page_.left();
      for (int c = 0; c < cells.size() && c < static_cast<int>(widths.size()); ++c) {
        const double w = widths[static_cast<std::size_t>(c)] * page_.width();
        const QRectF cell(x + 12, y_, w - 24, rowHeight);
        painter_.drawText(cell, (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                          cells[c]);
        x += w;
      }
      y_ += rowHeight;
      painter_.setPen(QPen(Qt::gray, bold ? 3 : 1));
      painter_.drawLine(QPointF(page_.left(), y_), QPointF(page_.right(), y_));
      painter_.setPen(Qt::black);
    };
    drawRow(header, true);
    for (const QStringList& row : rows) drawRow(row, false);
    y_ += rowHeight * 0.3;
  }

  // Begins a new page when less than `share` of this one is left.
  void KeepRoom(double share) {
    if (page_.bottom() - y_ < page_.height() * share) NewPage();
  }
  // The rest of the page.
  QRectF Rest() const { return QRectF(page_.left(), y_, page_.width(), page_.bottom() - y_); }

  bool Failed() const { return failed_; }

 private:
  double LineHeight(const QFont& font) const {
    return QFontMetricsF(font, painter_.device()).height();
  }
  void Line(const QString& text, const QFont& font, double after) {
    const double height = LineHeight(font);
    if (y_ + height > page_.bottom()) NewPage();
    painter_.setFont(font);
    painter_.drawText(QRectF(page_.left(), y_, page_.width(), height),
                      Qt::AlignLeft | Qt::AlignVCenter, text);
    y_ += height * (1 + after);
  }
  void NewPage() {
    failed_ = failed_ || !writer_.newPage();
    y_ = page_.top();
  }

  QPdfWriter& writer_;
  QPainter& painter_;
  QRect page_;
  double y_;
  bool failed_ = false;
};

}  // namespace

QString TChartWindow::WriteDesignReport(const QString& path, std::uint64_t chain) {
  // The design as the list holds it now, worked out again from its recipe.
  const auto& states = worksheet_.States();
  const std::vector<int> rows = DesignChainRows(states, chain);
  if (rows.empty()) return QString::fromUtf8(kReportNoDesignText);
  const WorksheetState& first = states[static_cast<std::size_t>(rows.front())];
  const auto& origin = std::get<DesignOrigin>(first.origin);
  const DesignRows where(states);
  const int outdoorRow = where.Row(origin, DesignPoint::Outdoor);
  const int roomRow = where.Row(origin, DesignPoint::Room);
  DesignOutcome outcome;
  try {
    if (!first.refusal.isEmpty()) throw EImpossibleState(first.refusal.toStdString());
    if (outdoorRow < 0 || roomRow < 0) throw EImpossibleState(kDesignParentGoneText);
    outcome = RunDesign(origin, states[static_cast<std::size_t>(outdoorRow)].state,
                        states[static_cast<std::size_t>(roomRow)].state, first.pressurePa);
  } catch (const std::exception& e) {
    return QString::fromUtf8(kReportRefusedText).arg(RefusalText(e));
  }

  const QFileInfo info(path);
  if (!info.absoluteDir().exists()) {
    return QString::fromUtf8(kExportNoFolderText).arg(Native(info.absolutePath()));
  }
  const QString csvPath =
      info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral("-负荷表.csv"));
  const bool existed = info.exists();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    return QString::fromUtf8(kExportNotCreatedText).arg(Native(path));
  }

  const std::vector<DesignLoadRow> loads = DesignLoadRows(origin, outcome);
  const QString title = SystemDesignTitle(origin.design);
  bool painted = false;
  {
    QPdfWriter writer(&file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(
        QMarginsF(kReportMarginMm, kReportMarginMm, kReportMarginMm, kReportMarginMm),
        QPageLayout::Millimeter);
    writer.setResolution(kReportResolution);
    writer.setTitle(QStringLiteral("空调系统设计报告：") + title);
    writer.setCreator(QStringLiteral("Nimbrel"));
    QPainter painter;
    if (painter.begin(&writer)) {
      ReportPages pages(writer, painter);
      pages.Title(QStringLiteral("空调系统设计报告：") + title);
      pages.Text(QStringLiteral("日期：") + QDate::currentDate().toString("yyyy-MM-dd") +
                 QStringLiteral("    ") + QString::fromStdString(PressureText(first.pressurePa)));

      // The inputs, as typed.
      pages.Heading(QStringLiteral("设计输入"));
      pages.Text(QStringLiteral("设计：") + title);
      pages.Text(QStringLiteral("室外状态 W：%1；室内状态 N：%2")
                     .arg(StateCaption(states[static_cast<std::size_t>(outdoorRow)], outdoorRow),
                          StateCaption(states[static_cast<std::size_t>(roomRow)], roomRow)));
      pages.Text(QStringLiteral("室内负荷 Q = %1 kW，湿负荷 W = %2 kg/h，%3 kJ/kg")
                     .arg(Typed(origin.heatKw), Typed(origin.moistureKgPerH),
                          QString::fromStdString(HeatMoistureRatioLabel(outcome.epsilon))));
      pages.Text(origin.freshAirBasis == FreshAirBasis::Fraction
                     ? QStringLiteral("新风比 x = %1").arg(Percent(origin.freshAir))
                     : QStringLiteral("新风量 %1 m³/h（新风比 x = %2）")
                           .arg(Typed(origin.freshAir), Percent(outcome.freshAirFraction)));
      if (origin.design != SystemDesign::PrimaryReturnWinter) {
        pages.Text(
            origin.supplyTempDifference
                ? QStringLiteral("送风温差 Δt₀ = %1 K").arg(Typed(*origin.supplyTempDifference))
                : QStringLiteral("露点送风"));
        pages.Text(QStringLiteral("机器露点相对湿度 φ_L = %1")
                       .arg(Percent(origin.machineDewPointRelativeHumidity)));
      } else {
        pages.Text(
            origin.humidifier == Humidifier::Steam
                ? QStringLiteral("加湿：蒸汽加湿，蒸汽温度 %1 ℃").arg(Typed(origin.steamTempC))
                : QStringLiteral("加湿：喷水加湿，喷水后相对湿度 φ_L = %1")
                      .arg(Percent(origin.machineDewPointRelativeHumidity)));
        pages.Text(QStringLiteral("送风量 G = %1 kg/s").arg(Typed(origin.supplyMassKgPerS)));
      }

      // The states: W, N and the chain, as the list shows them.
      pages.Heading(QStringLiteral("状态点"));
      std::vector<QStringList> stateRows;
      std::vector<int> shown{outdoorRow, roomRow};
      shown.insert(shown.end(), rows.begin(), rows.end());
      for (const int row : shown) {
        const WorksheetState& s = states[static_cast<std::size_t>(row)];
        QStringList cells{StateCaption(s, row)};
        for (int c = kDryBulbColumn; c <= kSpecVolumeColumn; ++c) {
          cells << WorksheetCellText(s, row, c);
        }
        stateRows.push_back(cells);
      }
      QStringList stateHeader{QStringLiteral("状态")};
      for (int c = kDryBulbColumn; c <= kSpecVolumeColumn; ++c) {
        stateHeader << QString::fromUtf8(kWorksheetColumnTitles[static_cast<std::size_t>(c)]);
      }
      pages.Table(stateHeader, stateRows, {0.16, 0.12, 0.12, 0.12, 0.12, 0.12, 0.12, 0.12});

      // The processes, in the order the air passes them.
      pages.Heading(QStringLiteral("处理过程"));
      std::vector<QStringList> processRows;
      for (const DesignProcess& p : DesignProcesses(origin, outcome)) {
        const int from = where.Row(origin, p.from);
        const int to = where.Row(origin, p.to);
        const auto caption = [&](int row, DesignPoint point) {
          return row < 0 ? DesignPointName(point)
                         : StateCaption(states[static_cast<std::size_t>(row)], row);
        };
        processRows.push_back(
            {p.name, caption(from, p.from) + QStringLiteral(" → ") + caption(to, p.to),
             QString::fromStdString(FormatFixed(p.deltaH, 15, 2)),
             p.epsilon ? QString::fromStdString(HeatMoistureRatioLabel(*p.epsilon))
                       : QStringLiteral("—"),
             p.load.isEmpty() ? QStringLiteral("—") : p.load});
      }
      pages.Table(
          {QStringLiteral("过程"), QStringLiteral("起点 → 终点"), QStringLiteral("Δh (kJ/kg)"),
           QStringLiteral("热湿比 (kJ/kg)"), QStringLiteral("负荷")},
          processRows, {0.2, 0.2, 0.18, 0.2, 0.22});

      // The loads.
      pages.Heading(QStringLiteral("负荷表"));
      std::vector<QStringList> loadRows;
      for (const DesignLoadRow& row : loads) {
        loadRows.push_back({row.item, DesignLoadText(row, DecimalMark()), row.unit});
      }
      pages.Table({QStringLiteral("项目"), QStringLiteral("数值"), QStringLiteral("单位")},
                  loadRows, {0.5, 0.3, 0.2});

      // The chart with the design drawn, as the window shows it, across the page.
      pages.KeepRoom(0.5);
      pages.Heading(QStringLiteral("焓湿图"));
      const QRect area = chart_->rect();
      const QRectF room = pages.Rest();
      const double scale = std::min(room.width() / area.width(), room.height() / area.height());
      painter.translate(room.topLeft());
      painter.scale(scale, scale);
      chart_->render(&painter, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
      painted = !pages.Failed();
      painted = painter.end() && painted;
    }
  }
  // The old report is replaced only by a whole new one.
  if (!painted) {
    file.cancelWriting();
    return QString::fromUtf8(kExportNotDrawnText).arg(Native(path));
  }
  // A write the disk refused, even in part, leaves the device's error set: such a file is never
  // committed.
  if (!file.flush() || file.error() != QFileDevice::NoError || !file.commit()) {
    file.cancelWriting();
    QString message = QString::fromUtf8(kExportIncompleteText).arg(Native(path));
    if (existed) message += QString::fromUtf8(kExportKeptText);
    return message;
  }

  const bool csvExisted = QFileInfo::exists(csvPath);
  if (!WriteFileWhole(csvPath, DesignLoadsCsv(loads))) {
    QString message = QString::fromUtf8(kExportIncompleteText).arg(Native(csvPath));
    if (csvExisted) message += QString::fromUtf8(kExportKeptText);
    return QString::fromUtf8(kReportWithoutLoadsText).arg(Native(path), message);
  }
  return QString::fromUtf8(kReportExportedText).arg(Native(path), Native(csvPath));
}

void TChartWindow::ExportDesignReport() {
  const std::optional<std::uint64_t> chain = toolPanel_->DesignTab().ShownChain();
  if (!chain) {
    stateList_->ShowMessage(QString::fromUtf8(kReportNoDesignText));
    return;
  }
  const FileChoice choice = ChooseFile(true, QStringLiteral("PDF 文档 (*.pdf)"));
  if (choice.path.isEmpty()) return;
  lastFolder_ = QFileInfo(choice.path).absolutePath();
  QString path = choice.path;
  if (QFileInfo(path).suffix().toLower() != u"pdf") path += QStringLiteral(".pdf");
  stateList_->ShowMessage(WriteDesignReport(path, *chain));
}

}  // namespace nimbrel
