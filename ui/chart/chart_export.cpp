// SPDX-License-Identifier: MIT
// The chart window's 导出… and 导入…: the state list as CSV, the chart as a PNG or SVG picture or
// as a PDF page.

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstddef>
#include <optional>

#include "calc/report.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/worksheet/state_list.hpp"
#include "worksheet/csv.hpp"
#include "worksheet/csv_io.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/file_names.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

const QString kExportFilter =
    "CSV 状态列表 (*.csv);;PNG 图像 (*.png);;SVG 图像 (*.svg);;PDF 文档 (*.pdf)";
const QString kImportFilter = "CSV 状态列表 (*.csv)";

// A CSV this large or larger is read off the window's thread: some 16,000 rows, a few tenths of
// a second of checking.
constexpr qint64 kImportInBackgroundBytes = 1024 * 1024;
constexpr int kImportProgressSteps = 1000;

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

}  // namespace

QString TChartWindow::ExportTo(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  const QRect area = chart_->rect();
  std::optional<QByteArray> bytes;
  if (suffix == "csv") {
    bytes = WorksheetCsvBytes(worksheet_.States());
  } else if (suffix == "png") {
    // The pixels as shown, at the screen's ratio.
    const QImage picture = chart_->ChartPicture();
    QByteArray png;
    QBuffer buffer(&png);
    if (buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG")) bytes = png;
  } else if (suffix == "svg") {
    bytes = ChartSvg(chart_->Drawing(), area.size());
  } else if (suffix == "pdf") {
    bytes = ChartPdf(chart_->Drawing(), area.size(),
                     ExportHeading(chart_->DrawnPressurePa(), QDate::currentDate()));
  } else {
    return QString::fromUtf8(kExportSuffixText);
  }
  if (!bytes) return QString::fromUtf8(kExportNotDrawnText).arg(Native(path));
  return WriteWhole(path, *bytes);
}

FileChoice AskForFile(QWidget* parent, bool save, const QString& filters, const QString& start,
                      const QString& dialogTitle) {
  // Qt's words in the dialog (its columns, tooltips and menus) in Chinese while it is open. Our
  // labels below are set whether or not they are found.
  const ChineseQtTexts qtTexts;
  const QString title = !dialogTitle.isEmpty() ? dialogTitle
                        : save                 ? QStringLiteral("导出")
                                               : QStringLiteral("导入");
  QFileDialog dialog(parent, title, QString(), filters);
  // A folder opens as it is; a file's path opens its folder with its name offered.
  if (!start.isEmpty()) {
    const QFileInfo at(start);
    if (at.isDir()) {
      dialog.setDirectory(at.absoluteFilePath());
    } else {
      dialog.setDirectory(at.absolutePath());
      dialog.selectFile(at.fileName());
    }
  }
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
  return choice;
}

QString TChartWindow::ExportFolder() const {
  if (!worksheet_.IsAutoSaved() && !worksheet_.FilePath().isEmpty()) {
    return QFileInfo(worksheet_.FilePath()).absolutePath();
  }
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString TChartWindow::DocumentName() const {
  if (worksheet_.IsAutoSaved() || worksheet_.FilePath().isEmpty()) return QStringLiteral("焓湿图");
  return QFileInfo(worksheet_.FilePath()).completeBaseName();
}

QString TChartWindow::ExportPath(const QString& name, const QString& suffix) const {
  // The name is the design's or the file's, typed by whoever made the file: made safe, it is one
  // file's name, so the path stays in the export folder.
  return QDir(ExportFolder()).filePath(SafeFileName(name, DocumentName()) + suffix);
}

void TChartWindow::Export() {
  const FileChoice choice = ChooseFile(true, kExportFilter, ExportPath(DocumentName(), {}));
  if (choice.path.isEmpty()) return;
  lastFolder_ = QFileInfo(choice.path).absolutePath();
  stateList_->ShowMessage(ExportTo(WithChosenSuffix(choice)));
}

void TChartWindow::Import() {
  const FileChoice choice =
      ChooseFile(false, kImportFilter, lastFolder_.isEmpty() ? ExportFolder() : lastFolder_);
  if (choice.path.isEmpty()) return;
  lastFolder_ = QFileInfo(choice.path).absolutePath();
  // A small file is read at once; a large one on a thread of its own, while the window goes on
  // painting behind a progress bar that can cancel it. Only the adding of the rows read, one
  // undo step, comes back to this thread, so a cancelled import changes nothing.
  if (QFileInfo(choice.path).size() < kImportInBackgroundBytes) {
    stateList_->ShowMessage(ImportWorksheetCsv(worksheet_, choice.path));
    return;
  }
  const std::size_t count = static_cast<std::size_t>(worksheet_.Count());
  const std::size_t room = count < kMaxWorksheetStates ? kMaxWorksheetStates - count : 0;
  QProgressDialog progress(QStringLiteral("正在导入 %1 …").arg(QFileInfo(choice.path).fileName()),
                           QStringLiteral("取消"), 0, kImportProgressSteps, this);
  progress.setObjectName(QStringLiteral("ImportProgress"));
  progress.setWindowTitle(QStringLiteral("导入"));
  // Application-modal: while the rows are read, no other change can reach the document.
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  progress.setMinimumDuration(0);
  progress.setValue(0);
  progress.show();

  std::atomic<int> reached{0};
  std::atomic<bool> cancelled{false};
  CsvReading reading;
  const QString path = choice.path;
  QThread* reader = QThread::create([&reading, &reached, &cancelled, path, room] {
    reading = ReadCsvFile(path, room, [&](qsizetype done, qsizetype total) {
      if (total > 0) {
        reached = static_cast<int>(static_cast<double>(done) / static_cast<double>(total) *
                                   (kImportProgressSteps - 1));
      }
      return !cancelled;
    });
  });
  QEventLoop loop;
  connect(reader, &QThread::finished, &loop, &QEventLoop::quit);
  connect(&progress, &QProgressDialog::canceled, &loop, [&cancelled] { cancelled = true; });
  QTimer tick;
  connect(&tick, &QTimer::timeout, &progress,
          [&progress, &reached] { progress.setValue(reached.load()); });
  tick.start(50);
  reader->start();
  loop.exec();
  reader->wait();
  delete reader;
  tick.stop();
  progress.close();
  stateList_->ShowMessage(ApplyCsvReading(worksheet_, std::move(reading)));
}

}  // namespace nimbrel
