// SPDX-License-Identifier: MIT
#include "render/report.hpp"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <functional>
#include <variant>

#include "calc/number_text.hpp"
#include "calc/report.hpp"
#include "faults/errors.hpp"
#include "process/process.hpp"
#include "render/chart_export.hpp"
#include "render/chart_painter.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/figures.hpp"
#include "worksheet/recipes.hpp"

namespace nimbrel {

namespace {

// The page's resolution, dots per inch: fine enough for the chart's thin lines.
constexpr int kReportResolution = 300;
// The page's margins, mm.
constexpr double kReportMarginMm = 15;
// The window a design's chart is laid out for, pixels: about the chart window's own 720 × 560.
// Scaled to the page's width its texts come out at 9 to 10 points.
constexpr QSizeF kChartLayout(760, 600);
// A design's chart is fitted to its states with a quarter of their span around them, room for
// their labels.
constexpr double kChartMargin = 0.25;

QFont ReportFont(double points, bool bold = false) {
  QFont font = SongFont();
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A number as the engineer typed it: up to 15 significant digits, no trailing zeros.
// An input of the design as the report writes it: as typed, or a computed one (a winter
// design's G taken from its summer design) with `decimals` digits (FigureText).
QString Typed(double value, int decimals) { return FigureText(value, decimals); }

QString Percent(double fraction) { return Text(FormatFixed(fraction * 100.0L, 15, 1)) + " %"; }

// A design worked out for the report: its inputs, its outcome and where its states are.
struct WorkedDesign {
  const ReportDesign* design = nullptr;
  DesignOrigin origin;
  DesignOutcome outcome;
  int outdoorRow = -1;
  int roomRow = -1;
  std::vector<int> chainRows;  // the chain's own states, in list order
};

// `design` worked out again from its recipe, as the list holds it now; the refusal as a message.
std::optional<WorkedDesign> WorkOut(const std::vector<WorksheetState>& states,
                                    const ReportDesign& design, QString& why) {
  WorkedDesign worked;
  worked.design = &design;
  worked.chainRows = DesignChainRows(states, design.chain);
  if (worked.chainRows.empty()) {
    why = QString::fromUtf8(kReportUnknownDesignText).arg(design.name);
    return std::nullopt;
  }
  const WorksheetState& first = states[static_cast<std::size_t>(worked.chainRows.front())];
  worked.origin = std::get<DesignOrigin>(first.origin);
  const DesignRows where(states);
  worked.outdoorRow = where.Row(worked.origin, DesignPoint::Outdoor);
  worked.roomRow = where.Row(worked.origin, DesignPoint::Room);
  try {
    if (!first.refusal.isEmpty()) throw EImpossibleState(first.refusal.toStdString());
    if (worked.outdoorRow < 0 || worked.roomRow < 0) throw EImpossibleState(kDesignParentGoneText);
    worked.outcome =
        RunDesign(worked.origin, states[static_cast<std::size_t>(worked.outdoorRow)].state,
                  states[static_cast<std::size_t>(worked.roomRow)].state, first.pressurePa);
  } catch (const std::exception& e) {
    why = QString::fromUtf8(kReportDesignRefusedText).arg(design.name, RefusalText(e));
    return std::nullopt;
  }
  return worked;
}

// Text laid out down the pages: lines, tables and charts, each placed under the last, a new page
// begun when the next does not fit. Laid out twice: first without a painter, only to count the
// pages, then drawn with each page's foot saying which of how many it is.
class ReportPages {
 public:
  // `painter` null: the counting pass.
  ReportPages(QPagedPaintDevice& device, QPainter* painter, QString foot, int pageCount)
      : device_(device), painter_(painter), foot_(std::move(foot)), pageCount_(pageCount) {
    const QRectF whole(0, 0, device.width(), device.height());
    const double footHeight = LineHeight(ReportFont(8)) * 2;
    body_ = whole.adjusted(0, 0, 0, -footHeight);
    footRect_ = QRectF(whole.left(), whole.bottom() - LineHeight(ReportFont(8)), whole.width(),
                       LineHeight(ReportFont(8)));
    y_ = body_.top();
  }

  void Title(const QString& text) { Line(text, ReportFont(16, true), 0.5); }
  void Heading(const QString& text) {
    y_ += LineHeight(ReportFont(10)) * 0.6;
    Line(text, ReportFont(12, true), 0.3);
  }
  void Text(const QString& text) { Line(text, ReportFont(10), 0.15); }

  // A table: `widths` the columns' shares of the page's width; the first column left-aligned, the
  // others right-aligned (numbers) unless `leftColumns` says otherwise; the header row in bold.
  void Table(const QStringList& header, const std::vector<QStringList>& rows,
             const std::vector<double>& widths, int leftColumns = 1) {
    const double rowHeight = LineHeight(ReportFont(9.5)) * 1.35;
    const auto drawRow = [&](const QStringList& cells, bool bold) {
      if (y_ + rowHeight > body_.bottom()) NewPage();
      if (painter_ != nullptr) {
        painter_->setFont(ReportFont(9.5, bold));
        double x = body_.left();
        for (int c = 0; c < cells.size() && c < static_cast<int>(widths.size()); ++c) {
          const double w = widths[static_cast<std::size_t>(c)] * body_.width();
          const QRectF cell(x + 12, y_, w - 24, rowHeight);
          painter_->drawText(cell,
                             (c < leftColumns ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                             cells[c]);
          x += w;
        }
        painter_->setPen(QPen(Qt::gray, bold ? 3 : 1));
        painter_->drawLine(QPointF(body_.left(), y_ + rowHeight),
                           QPointF(body_.right(), y_ + rowHeight));
        painter_->setPen(Qt::black);
      }
      y_ += rowHeight;
    };
    drawRow(header, true);
    for (const QStringList& row : rows) drawRow(row, false);
    y_ += rowHeight * 0.3;
  }

  // A blank to fill by hand or a value, after its label, on a ruled line.
  void Field(const QString& label, const QString& value) {
    const QFont font = ReportFont(10.5);
    const double height = LineHeight(font) * 1.5;
    if (y_ + height > body_.bottom()) NewPage();
    if (painter_ != nullptr) {
      const double labelWidth = body_.width() * 0.18;
      painter_->setFont(font);
      painter_->drawText(QRectF(body_.left(), y_, labelWidth, height),
                         Qt::AlignLeft | Qt::AlignBottom, label + QStringLiteral("："));
      painter_->drawText(QRectF(body_.left() + labelWidth, y_, body_.width() - labelWidth, height),
                         Qt::AlignLeft | Qt::AlignBottom, value);
      painter_->setPen(QPen(Qt::gray, 1));
      painter_->drawLine(QPointF(body_.left() + labelWidth, y_ + height + 4),
                         QPointF(body_.right(), y_ + height + 4));
      painter_->setPen(Qt::black);
    }
    y_ += height * 1.25;
  }

  // A chart under its heading across the page's width, laid out for a window of `layout` pixels;
  // the heading goes with it to a new page when this one has not the room for both.
  void Chart(const QString& heading, const QSizeF& layout, const ChartDrawing& drawing) {
    const double headingHeight =
        LineHeight(ReportFont(10)) * 0.6 + LineHeight(ReportFont(12, true)) * 1.3;
    const double height = body_.width() * layout.height() / layout.width();
    if (y_ + headingHeight + height > body_.bottom()) NewPage();
    Heading(heading);
    if (painter_ != nullptr) {
      const QRectF frame(body_.left(), y_, body_.width(), height);
      PaintChartScaled(*painter_, frame, layout, drawing);
      painter_->setPen(QPen(Qt::gray, 1));
      painter_->setBrush(Qt::NoBrush);
      painter_->drawRect(frame);
      painter_->setPen(Qt::black);
    }
    y_ += height;
  }

  // Begins a new page unless this one is still empty.
  void BreakPage() {
    if (y_ > body_.top()) NewPage();
  }
  // Draws the last page's foot; returns the number of pages.
  int Finish() {
    Foot();
    return page_;
  }
  bool Failed() const { return failed_; }

 private:
  double LineHeight(const QFont& font) const { return QFontMetricsF(font, &device_).height(); }
  void Line(const QString& text, const QFont& font, double after) {
    const double height = LineHeight(font);
    if (y_ + height > body_.bottom()) NewPage();
    if (painter_ != nullptr) {
      painter_->setFont(font);
      painter_->drawText(QRectF(body_.left(), y_, body_.width(), height),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    y_ += height * (1 + after);
  }
  // The page's foot: the file and the date on the left, the page's number on the right.
  void Foot() {
    if (painter_ == nullptr) return;
    painter_->setFont(ReportFont(8));
    painter_->setPen(QPen(Qt::gray, 1));
    painter_->drawLine(footRect_.topLeft() - QPointF(0, 8), footRect_.topRight() - QPointF(0, 8));
    painter_->setPen(Qt::black);
    painter_->drawText(footRect_, Qt::AlignLeft | Qt::AlignVCenter, foot_);
    painter_->drawText(footRect_, Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("第 %1 页 共 %2 页").arg(page_).arg(pageCount_));
  }
  void NewPage() {
    Foot();
    if (painter_ != nullptr) failed_ = failed_ || !device_.newPage();
    ++page_;
    y_ = body_.top();
  }

  QPagedPaintDevice& device_;
  QPainter* painter_;
  QString foot_;
  int pageCount_;
  QRectF body_;
  QRectF footRect_;
  double y_ = 0;
  int page_ = 1;
  bool failed_ = false;
};

// The letter of a point with the state's own name beside it when the engineer named it otherwise:
// "W", "W（室外）".
QString PointCaption(DesignPoint point, const WorksheetState& state) {
  const QString letter = DesignPointName(point);
  const QString name = state.name.trimmed();
  return name.isEmpty() || name == letter ? letter : letter + QStringLiteral("（") + name + u'）';
}

// The air of a state with its units: "t = 33.50 ℃，φ = 57.6 %，d = 18.41 g/kg，h = 80.83 kJ/kg".
QString AirText(const WorksheetState& state, int row) {
  return QStringLiteral("t = %1 ℃，φ = %2 %，d = %3 g/kg，h = %4 kJ/kg")
      .arg(WorksheetCellText(state, row, kDryBulbColumn),
           WorksheetCellText(state, row, kRelHumidityColumn),
           WorksheetCellText(state, row, kHumidityRatioColumn),
           WorksheetCellText(state, row, kEnthalpyColumn));
}

// The points of a design in the order the report lists them: W, N, then its chain.
std::vector<std::pair<DesignPoint, int>> DesignPointRows(const std::vector<WorksheetState>& states,
                                                         const WorkedDesign& d) {
  std::vector<std::pair<DesignPoint, int>> points{{DesignPoint::Outdoor, d.outdoorRow},
                                                  {DesignPoint::Room, d.roomRow}};
  for (const int row : d.chainRows) {
    const auto& origin = std::get<DesignOrigin>(states[static_cast<std::size_t>(row)].origin);
    points.emplace_back(origin.role, row);
  }
  return points;
}

// The design's own chart: its states, each labelled with its letter, and the lines into its
// chain's points, with the view fitted to them.
ChartDrawing DesignDrawing(const std::vector<WorksheetState>& states, const WorkedDesign& d) {
  ChartDrawing drawing;
  drawing.markNewest = false;
  const std::vector<std::pair<DesignPoint, int>> points = DesignPointRows(states, d);
  for (const auto& [point, row] : points) {
    const WorksheetState& s = states[static_cast<std::size_t>(row)];
    drawing.states.push_back(
        ChartState{s.state, s.pressurePa, DesignPointName(point).toStdString(), true});
  }
  const auto indexOf = [&](DesignPoint point) {
    std::size_t i = 0;
    while (i < points.size() && points[i].first != point) ++i;
    return i;
  };
  std::vector<DesignPoint> present;
  for (const auto& [point, row] : points) present.push_back(point);
  for (const DesignLine& line : DesignLines(d.origin, present)) {
    drawing.links.push_back({indexOf(line.from), indexOf(line.to), line.kind, {}});
  }
  drawing.pressurePa = states[static_cast<std::size_t>(d.chainRows.front())].pressurePa;
  drawing.view = FitStatesView(drawing.states, kChartMargin);
  return drawing;
}

// The inputs the engineer typed, after the air of W and N.
void DesignInputs(ReportPages& pages, const DesignOrigin& origin, const DesignOutcome& outcome) {
  pages.Text(QStringLiteral("室内负荷 Q = %1 kW，湿负荷 W = %2 kg/h，热湿比 %3 kJ/kg")
                 .arg(Typed(origin.heatKw, kLoadDecimals),
                      Typed(origin.moistureKgPerH, kLoadDecimals),
                      Text(HeatMoistureRatioLabel(outcome.epsilon))));
  const bool fanCoil = origin.design == SystemDesign::FanCoilWithFreshAir;
  if (origin.design == SystemDesign::OnceThroughSummer ||
      origin.design == SystemDesign::OnceThroughWinter) {
    pages.Text(QStringLiteral("全新风（直流式），新风比 x = 100.0 %"));
  } else if (origin.freshAirBasis == FreshAirBasis::Fraction) {
    pages.Text(QStringLiteral("新风比 x = %1").arg(Percent(origin.freshAir)));
  } else {
    const QString unit = origin.freshAirBasis == FreshAirBasis::MassKgPerS ? QStringLiteral("kg/s")
                                                                           : QStringLiteral("m³/h");
    pages.Text(QStringLiteral("新风量 %1 %2（新风比 x = %3）")
                   .arg(Typed(origin.freshAir, origin.freshAirBasis == FreshAirBasis::MassKgPerS
                                                   ? kMassFlowDecimals
                                                   : kVolumeFlowDecimals),
                        unit, Percent(outcome.freshAirFraction)));
  }
  if (fanCoil) pages.Text(QStringLiteral("新风处理：") + FreshAirTreatmentTitle(origin.treatment));
  if (!IsWinterDesign(origin.design)) {
    pages.Text(origin.supplyTempDifference
                   ? QStringLiteral("送风温差 Δt₀ = %1 K")
                         .arg(Typed(*origin.supplyTempDifference, kTemperatureDecimals))
                   : QStringLiteral("露点送风"));
    pages.Text(QStringLiteral("机器露点相对湿度 φ_L = %1")
                   .arg(Percent(origin.machineDewPointRelativeHumidity)));
    if (fanCoil)
      pages.Text(QStringLiteral("送风状态 O 为处理后新风 L 与风机盘管出风 M 的混合效果"));
    return;
  }
  if (origin.preheatTempC) {
    pages.Text(
        QStringLiteral("新风预热到 %1 ℃").arg(Typed(*origin.preheatTempC, kTemperatureDecimals)));
  }
  switch (origin.humidifier) {
    case Humidifier::Steam:
      pages.Text(QStringLiteral("加湿：蒸汽加湿，蒸汽温度 %1 ℃")
                     .arg(Typed(origin.steamTempC, kTemperatureDecimals)));
      break;
    case Humidifier::WaterSpray:
      pages.Text(QStringLiteral("加湿：喷水加湿，喷水后相对湿度 φ_L = %1")
                     .arg(Percent(origin.machineDewPointRelativeHumidity)));
      break;
    case Humidifier::None:
      pages.Text(QStringLiteral("不加湿（只加热）"));
      break;
  }
  pages.Text(
      QStringLiteral("送风量 G = %1 kg/s").arg(Typed(origin.supplyMassKgPerS, kMassFlowDecimals)));
}

void DesignChapter(ReportPages& pages, const std::vector<WorksheetState>& states,
                   const WorkedDesign& d) {
  const DesignOrigin& origin = d.origin;
  pages.Title(d.design->name);
  pages.Text(QStringLiteral("系统形式：") + SystemDesignTitle(origin.design) +
             QStringLiteral("    ") +
             Text(PressureText(states[static_cast<std::size_t>(d.chainRows.front())].pressurePa)));

  pages.Heading(QStringLiteral("设计输入"));
  for (const auto& [point, row] :
       {std::pair{DesignPoint::Outdoor, d.outdoorRow}, std::pair{DesignPoint::Room, d.roomRow}}) {
    const WorksheetState& s = states[static_cast<std::size_t>(row)];
    pages.Text((point == DesignPoint::Outdoor ? QStringLiteral("室外状态 ")
                                              : QStringLiteral("室内状态 ")) +
               PointCaption(point, s) + QStringLiteral("：") + AirText(s, row));
  }
  DesignInputs(pages, origin, d.outcome);

  pages.Heading(QStringLiteral("状态点"));
  QStringList stateHeader{QStringLiteral("状态")};
  for (int c = kDryBulbColumn; c <= kSpecVolumeColumn; ++c) {
    stateHeader << QString::fromUtf8(kWorksheetColumnTitles[static_cast<std::size_t>(c)]);
  }
  std::vector<QStringList> stateRows;
  for (const auto& [point, row] : DesignPointRows(states, d)) {
    const WorksheetState& s = states[static_cast<std::size_t>(row)];
    QStringList cells{PointCaption(point, s)};
    for (int c = kDryBulbColumn; c <= kSpecVolumeColumn; ++c) {
      cells << WorksheetCellText(s, row, c);
    }
    stateRows.push_back(cells);
  }
  pages.Table(stateHeader, stateRows, {0.16, 0.12, 0.12, 0.12, 0.12, 0.12, 0.12, 0.12});

  pages.Heading(QStringLiteral("处理过程"));
  std::vector<QStringList> processRows;
  for (const DesignProcess& p : DesignProcesses(origin, d.outcome)) {
    processRows.push_back(
        {p.name, DesignPointName(p.from) + QStringLiteral(" → ") + DesignPointName(p.to),
         Text(FormatFixed(p.deltaH, 15, 2)),
         p.epsilon ? Text(HeatMoistureRatioLabel(*p.epsilon)) : QStringLiteral("—"),
         p.load.isEmpty() ? QStringLiteral("—") : p.load});
  }
  pages.Table({QStringLiteral("过程"), QStringLiteral("起点 → 终点"), QStringLiteral("Δh (kJ/kg)"),
               QStringLiteral("热湿比 (kJ/kg)"), QStringLiteral("负荷")},
              processRows, {0.2, 0.2, 0.18, 0.2, 0.22}, 2);

  pages.Heading(QStringLiteral("负荷表"));
  const std::vector<DesignLoadRow> loads = DesignLoadRows(origin, d.outcome);
  std::vector<QStringList> loadRows;
  for (const DesignLoadRow& row : loads) {
    loadRows.push_back({row.item, DesignLoadText(row, DecimalMark()), row.unit});
  }
  pages.Table({QStringLiteral("项目"), QStringLiteral("数值"), QStringLiteral("单位")}, loadRows,
              {0.5, 0.3, 0.2});

  pages.Chart(QStringLiteral("焓湿图"), kChartLayout, DesignDrawing(states, d));
}

// The cover block: the title, the particulars (each line drawn, a blank one left to fill by
// hand) and the designs the report holds.
void Cover(ReportPages& pages, const DesignReportInput& in,
           const std::vector<WorkedDesign>& designs) {
  pages.Title(QStringLiteral("空调系统设计报告"));
  const ProjectInfo& p = in.project;
  pages.Field(QStringLiteral("项目名称"), p.project);
  pages.Field(QStringLiteral("系统/房间"), p.system);
  pages.Field(QStringLiteral("设计人"), p.designer);
  pages.Field(QStringLiteral("校对"), p.checker);
  pages.Field(QStringLiteral("日期"), p.date);
  pages.Field(QStringLiteral("备注"), p.notes);
  pages.Heading(QStringLiteral("本报告包括的设计"));
  std::vector<QStringList> rows;
  for (const WorkedDesign& d : designs) {
    rows.push_back({d.design->name, SystemDesignTitle(d.origin.design)});
  }
  pages.Table({QStringLiteral("设计"), QStringLiteral("系统形式")}, rows, {0.5, 0.5}, 2);
}

// The whole report on `pages`; the number of pages it took.
int LayOut(ReportPages& pages, const DesignReportInput& in,
           const std::vector<WorkedDesign>& designs) {
  Cover(pages, in, designs);
  for (const WorkedDesign& d : designs) {
    pages.BreakPage();
    DesignChapter(pages, in.states, d);
  }
  return pages.Finish();
}

}  // namespace

DesignReportInput ReportOfContents(const WorksheetContents& contents, const QString& fileName,
                                   const QDate& date) {
  DesignReportInput in{contents.states, contents.project, {}, fileName, date};
  for (const std::uint64_t chain : DesignChains(contents.states)) {
    in.designs.push_back({chain, DesignName(contents.states, contents.designNames, chain)});
  }
  return in;
}

bool PaintDesignReport(QPagedPaintDevice& device, const DesignReportInput& in, QString* why) {
  const auto fail = [why](const QString& message) {
    if (why != nullptr) *why = message;
    return false;
  };
  if (in.designs.empty()) return fail(QString::fromUtf8(kReportNoDesignsText));
  std::vector<WorkedDesign> designs;
  for (const ReportDesign& design : in.designs) {
    QString refusal;
    std::optional<WorkedDesign> worked = WorkOut(in.states, design, refusal);
    if (!worked) return fail(refusal);
    designs.push_back(std::move(*worked));
  }
  QString foot = in.fileName;
  if (!foot.isEmpty()) foot += QStringLiteral("    ");
  foot += in.date.toString("yyyy-MM-dd");

  ReportPages counting(device, nullptr, foot, 0);
  const int pageCount = LayOut(counting, in, designs);
  QPainter painter;
  if (!painter.begin(&device)) return fail(QString::fromUtf8(kReportNotPaintedText));
  ReportPages pages(device, &painter, foot, pageCount);
  LayOut(pages, in, designs);
  const bool failed = pages.Failed();
  if (!painter.end() || failed) return fail(QString::fromUtf8(kReportNotPaintedText));
  return true;
}

std::optional<QByteArray> DesignReportPdf(const DesignReportInput& in, QString* why) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) {
    if (why != nullptr) *why = QString::fromUtf8(kReportNotPaintedText);
    return std::nullopt;
  }
  bool painted = false;
  {
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(
        QMarginsF(kReportMarginMm, kReportMarginMm, kReportMarginMm, kReportMarginMm),
        QPageLayout::Millimeter);
    writer.setResolution(kReportResolution);
    const QString project = in.project.project.trimmed();
    writer.setTitle(project.isEmpty() ? QStringLiteral("空调系统设计报告")
                                      : QStringLiteral("空调系统设计报告：") + project);
    writer.setCreator(QStringLiteral("Nimbrel"));
    painted = PaintDesignReport(writer, in, why);
  }
  if (!painted) return std::nullopt;
  buffer.close();
  return bytes;
}

}  // namespace nimbrel
