// SPDX-License-Identifier: MIT
// The chart window's 导出… and 导入…: the state list as CSV, the chart as a PNG or SVG picture or
// as a PDF page.

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>

#include "calc/report.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/worksheet/state_list.hpp"
#include "worksheet/csv.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

const QString kExportFilter =
    "CSV 状态列表 (*.csv);;PNG 图像 (*.png);;SVG 图像 (*.svg);;PDF 文档 (*.pdf)";
const QString kImportFilter = "CSV 状态列表 (*.csv)";

// The page's resolution, dots per inch: fine enough for the thin lines of the chart.
constexpr int kPdfResolution = 300;
// The SVG's: a window pixel is taken as a CSS pixel, a 96th of an inch, so that a browser shows
// the picture at the size the window does.
constexpr int kSvgResolution = 96;

}  // namespace

QString ExportHeading(double pressurePa, const QDate& date) {
  return "焓湿图    " + QString::fromStdString(PressureText(pressurePa)) + "    " +
         date.toString("yyyy-MM-dd");
}

QString TChartWindow::ExportTo(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  const QString failed =
      QString::fromUtf8(kCsvExportFailedText).arg(QDir::toNativeSeparators(path));
  const QString done = QString::fromUtf8(kExportedText).arg(QDir::toNativeSeparators(path));
  if (suffix == "csv") {
    const QString message = worksheet_.ExportCsv(path);
    return message.isEmpty() ? done : message;
  }
  const QRect area = ChartArea().toRect();
  if (suffix == "png") {
    const QImage picture = ChartPicture();
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG") && file.commit()) return done;
    file.cancelWriting();
    return failed;
  }
  if (suffix == "svg") {
    // The generator writes the whole document when the painter ends; the save file replaces the
    // old picture only after that, so a failed write leaves it as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failed;
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    generator.setSize(area.size());
    generator.setViewBox(QRect(QPoint(), area.size()));
    generator.setResolution(kSvgResolution);
    generator.setTitle("焓湿图");
    QPainter painter;
    if (painter.begin(&generator)) {
      render(&painter, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
      if (painter.end() && file.commit()) return done;
    }
    file.cancelWriting();
    return failed;
  }
  if (suffix == "pdf") {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    writer.setResolution(kPdfResolution);
    writer.setTitle("焓湿图");
    QPainter painter;
    if (!painter.begin(&writer)) return failed;
    const QRect page = painter.viewport();
    // The heading: what the chart is, at which pressure, and when it was printed.
    QFont heading = font();
    heading.setPixelSize(kPdfResolution / 6);
    painter.setFont(heading);
    const QString title = ExportHeading(drawnPressurePa_, QDate::currentDate());
    const int headingHeight = painter.fontMetrics().height() * 2;
    painter.drawText(QRect(page.left(), page.top(), page.width(), headingHeight),
                     Qt::AlignLeft | Qt::AlignTop, title);
    // The chart as the window shows it, scaled to the rest of the page.
    const double scale =
        std::min(page.width() / static_cast<double>(area.width()),
                 (page.height() - headingHeight) / static_cast<double>(area.height()));
    painter.translate(page.left(), page.top() + headingHeight);
    painter.scale(scale, scale);
    render(&painter, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    return painter.end() ? done : failed;
  }
  return QString::fromUtf8(kExportSuffixText);
}

void TChartWindow::Export() {
  const QString path = ChooseFile(true, kExportFilter);
  if (!path.isEmpty()) stateList_->ShowMessage(ExportTo(path));
}

void TChartWindow::Import() {
  const QString path = ChooseFile(false, kImportFilter);
  if (!path.isEmpty()) stateList_->ShowMessage(worksheet_.ImportCsv(path));
}

}  // namespace nimbrel
