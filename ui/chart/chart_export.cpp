// SPDX-License-Identifier: MIT
// The chart window's 导出… and 导入…: the state list as CSV, the chart as a PNG or SVG picture or
// as a PDF page.

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QTranslator>
#include <algorithm>
#include <optional>

#include "calc/report.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/worksheet/state_list.hpp"
#include "worksheet/csv.hpp"
#include "worksheet/csv_io.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

const QString kExportFilter =
    "CSV 状态列表 (*.csv);;PNG 图像 (*.png);;SVG 图像 (*.svg);;PDF 文档 (*.pdf)";
const QString kImportFilter = "CSV 状态列表 (*.csv)";

// The suffixes ExportTo knows, in lower case.
const QStringList kExportSuffixes = {"csv", "png", "svg", "pdf"};

// Asked before an export replaces a file: %1 its path.
constexpr const char* kReplaceFileText = "%1 已存在。要替换它吗？";

// The path of `choice` with the suffix of its file type added when it has none that ExportTo
// knows: "design" under "PNG 图像 (*.png)" is design.png.
QString WithChosenSuffix(const FileChoice& choice) {
  if (kExportSuffixes.contains(QFileInfo(choice.path).suffix().toLower())) return choice.path;
  static const QRegularExpression pattern(QStringLiteral(R"(\*\.(\w+))"));
  const QRegularExpressionMatch match = pattern.match(choice.filter);
  return match.hasMatch() ? choice.path + u'.' + match.captured(1) : choice.path;
}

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

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// Writes `bytes` to `path` whole or not at all (WriteFileWhole). Returns the message for the
// status line.
QString WriteWhole(const QString& path, const QByteArray& bytes) {
  const QFileInfo info(path);
  if (!info.absoluteDir().exists()) {
    return QString::fromUtf8(kExportNoFolderText).arg(Native(info.absolutePath()));
  }
  const bool existed = info.exists();
  {
    // Whether the file can be made at all, which has a message of its own.
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
      return QString::fromUtf8(kExportNotCreatedText).arg(Native(path));
    }
    probe.cancelWriting();
  }
  if (WriteFileWhole(path, bytes)) return QString::fromUtf8(kExportedText).arg(Native(path));
  QString message = QString::fromUtf8(kExportIncompleteText).arg(Native(path));
  if (existed) message += QString::fromUtf8(kExportKeptText);
  return message;
}

// What `paint` draws on a device writing into memory, or nothing when the painting failed. The
// writers of pictures and pages do not report a device that took only part of what they wrote,
// so they write into memory, whose every byte is counted as it goes to the disk.
template <typename Paint>
std::optional<QByteArray> Painted(Paint&& paint) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !paint(buffer)) return std::nullopt;
  buffer.close();
  return bytes;
}

}  // namespace

QString TChartWindow::ExportTo(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  const QRect area = chart_->rect();
  std::optional<QByteArray> bytes;
  if (suffix == "csv") {
    bytes = WorksheetCsvBytes(worksheet_.States());
  } else if (suffix == "png") {
    const QImage picture = chart_->ChartPicture();
    bytes = Painted([&](QIODevice& device) { return picture.save(&device, "PNG"); });
  } else if (suffix == "svg") {
    bytes = Painted([&](QIODevice& device) {
      QSvgGenerator generator;
      generator.setOutputDevice(&device);
      generator.setSize(area.size());
      generator.setViewBox(QRect(QPoint(), area.size()));
      generator.setResolution(kSvgResolution);
      generator.setTitle("焓湿图");
      QPainter painter;
      if (!painter.begin(&generator)) return false;
      chart_->render(&painter, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
      return painter.end();
    });
  } else if (suffix == "pdf") {
    bytes = Painted([&](QIODevice& device) {
      QPdfWriter writer(&device);
      writer.setPageSize(QPageSize(QPageSize::A4));
      writer.setPageOrientation(QPageLayout::Landscape);
      writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
      writer.setResolution(kPdfResolution);
      writer.setTitle("焓湿图");
      QPainter painter;
      if (!painter.begin(&writer)) return false;
      const QRect page = painter.viewport();
      // The heading: what the chart is, at which pressure, and when it was printed.
      QFont heading = font();
      heading.setPixelSize(kPdfResolution / 6);
      painter.setFont(heading);
      const QString title = ExportHeading(chart_->DrawnPressurePa(), QDate::currentDate());
      const int headingHeight = painter.fontMetrics().height() * 2;
      painter.drawText(QRect(page.left(), page.top(), page.width(), headingHeight),
                       Qt::AlignLeft | Qt::AlignTop, title);
      // The chart as the window shows it, scaled to the rest of the page.
      const double scale =
          std::min(page.width() / static_cast<double>(area.width()),
                   (page.height() - headingHeight) / static_cast<double>(area.height()));
      painter.translate(page.left(), page.top() + headingHeight);
      painter.scale(scale, scale);
      chart_->render(&painter, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
      return painter.end();
    });
  } else {
    return QString::fromUtf8(kExportSuffixText);
  }
  if (!bytes) return QString::fromUtf8(kExportNotDrawnText).arg(Native(path));
  return WriteWhole(path, *bytes);
}

FileChoice AskForFile(QWidget* parent, bool save, const QString& filters, const QString& folder,
                      const QString& dialogTitle) {
  // Qt's words in the dialog (its columns, tooltips and menus) in Chinese while it is open; the
  // main window keeps the platform's own. Our labels below are set whether or not they are found.
  QTranslator qtTexts;
  const bool translated = qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                          QCoreApplication::installTranslator(&qtTexts);
  const QString title = !dialogTitle.isEmpty() ? dialogTitle
                        : save                 ? QStringLiteral("导出")
                                               : QStringLiteral("导入");
  QFileDialog dialog(parent, title, folder, filters);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Replacing is asked below, of the name with its suffix, which the dialog does not know.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
  dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
  dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
  dialog.setLabelText(QFileDialog::Accept, title);
  dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
  FileChoice choice;
  while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    choice = {dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
    const QString path = WithChosenSuffix(choice);
    if (!save || !QFileInfo::exists(path)) break;
    QMessageBox question(QMessageBox::Question, title,
                         QString::fromUtf8(kReplaceFileText).arg(QDir::toNativeSeparators(path)),
                         QMessageBox::NoButton, &dialog);
    QPushButton* replace = question.addButton(QStringLiteral("替换"), QMessageBox::AcceptRole);
    question.setDefaultButton(question.addButton(QStringLiteral("取消"), QMessageBox::RejectRole));
    question.exec();
    if (question.clickedButton() == replace) break;
    choice = {};
  }
  if (translated) QCoreApplication::removeTranslator(&qtTexts);
  return choice;
}

void TChartWindow::Export() {
  const FileChoice choice = ChooseFile(true, kExportFilter);
  if (choice.path.isEmpty()) return;
  lastFolder_ = QFileInfo(choice.path).absolutePath();
  stateList_->ShowMessage(ExportTo(WithChosenSuffix(choice)));
}

void TChartWindow::Import() {
  const FileChoice choice = ChooseFile(false, kImportFilter);
  if (choice.path.isEmpty()) return;
  lastFolder_ = QFileInfo(choice.path).absolutePath();
  stateList_->ShowMessage(ImportWorksheetCsv(worksheet_, choice.path));
}

}  // namespace nimbrel
