// SPDX-License-Identifier: MIT
// The chart window's 打印…: the choice of what to print, Qt's print dialog or print preview, and
// the pages painted on the printer.

#include "ui/chart/chart_print.hpp"

#include <QCoreApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <algorithm>

#include "render/chart_export.hpp"
#include "render/report.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/toolkit/dispatch.hpp"
#include "ui/worksheet/design_tab.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/tool_panel.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/file_names.hpp"

namespace nimbrel {

// Loads Qt's own Chinese texts (qtbase) from Qt's translations folder and installs them. Because
// of the &&, a failed load skips installing, and installed_ is true only when both steps worked,
// so the destructor removes nothing it did not add.
ChineseQtTexts::ChineseQtTexts() {
  installed_ = texts_.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
               QCoreApplication::installTranslator(&texts_);
}

// Taking the translator out when the object ends returns Qt's dialogs to the platform's language,
// so the object must outlive every dialog that should speak Chinese.
ChineseQtTexts::~ChineseQtTexts() {
  if (installed_) QCoreApplication::removeTranslator(&texts_);
}

// Builds the three choices and the buttons. A report choice with nothing behind it (an empty
// reportName, or a designCount of zero or less) keeps an explanatory label but is disabled.
TPrintChoice::TPrintChoice(PrintContent offered, const QString& reportName, int designCount,
                           QWidget* parent)
    : QDialog(parent) {
  setObjectName("PrintChoice");
  setWindowTitle(QString::fromUtf8(kPrintTitleText));
  chart_ = new QRadioButton(QString::fromUtf8(kPrintChartText), this);
  chart_->setObjectName("PrintChart");
  report_ =
      new QRadioButton(reportName.isEmpty() ? QString::fromUtf8(kPrintNoReportText)
                                            : QString::fromUtf8(kPrintReportText).arg(reportName),
                       this);
  report_->setObjectName("PrintReport");
  report_->setEnabled(!reportName.isEmpty());
  allReports_ =
      new QRadioButton(designCount > 0 ? QString::fromUtf8(kPrintAllReportsText).arg(designCount)
                                       : QString::fromUtf8(kPrintNoDesignsText),
                       this);
  allReports_->setObjectName("PrintAllReports");
  allReports_->setEnabled(designCount > 0);
  // The button matching `offered` is checked only when it is enabled, else the chart's, which is
  // never disabled. For example, offered Report with an empty reportName starts on the chart.
  QRadioButton* chosen = offered == PrintContent::Report       ? report_
                         : offered == PrintContent::AllReports ? allReports_
                                                               : chart_;
  (chosen->isEnabled() ? chosen : chart_)->setChecked(true);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* preview =
      buttons->addButton(QString::fromUtf8(kPrintPreviewText), QDialogButtonBox::ActionRole);
  preview->setObjectName("PrintPreviewButton");
  QPushButton* print =
      buttons->addButton(QString::fromUtf8(kPrintButtonText), QDialogButtonBox::AcceptRole);
  print->setObjectName("PrintButton");
  print->setDefault(true);
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  // 预览… has ActionRole, so it does not emit accepted. Its own slot sets preview_ before accepting,
  // so PreviewAsked reads true after exec while Content still tells what to preview.
  connect(preview, &QPushButton::clicked, this, [this] {
    preview_ = true;
    accept();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("打印什么？"), this));
  layout->addWidget(chart_);
  layout->addWidget(report_);
  layout->addWidget(allReports_);
  layout->addWidget(buttons);
}

// The chart is the answer whenever neither report button is checked.
PrintContent TPrintChoice::Content() const {
  if (report_->isChecked()) return PrintContent::Report;
  return allReports_->isChecked() ? PrintContent::AllReports : PrintContent::Chart;
}

std::unique_ptr<QPrintDialog> MakePrintDialog(QPrinter& printer, const QString& file,
                                              QWidget* parent) {
  auto dialog = std::make_unique<QPrintDialog>(&printer, parent);
  dialog->setWindowTitle(QString::fromUtf8(kPrintTitleText));
  // Printing to a file: Qt's dialog names the file after the working folder and the document,
  // not where the work is; its field (named "filename" in Qt's form) takes ours. Where it has no
  // such field, its own name stands.
  if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename")); name != nullptr) {
    name->setText(file);
  }
  return dialog;
}

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

// For Report this is the shown design's name, or empty when the tab shows none; TPrintChoice reads
// that empty name as no report to offer. AllReports falls through to a generic name for an
// auto-saved or unnamed worksheet, else the document's name.
QString TChartWindow::PrintName(PrintContent content) const {
  switch (content) {
    case PrintContent::Chart:
      return DocumentName();
    case PrintContent::Report: {
      const std::optional<std::uint64_t> chain = toolPanel_->DesignTab().ShownChain();
      return chain ? DesignName(worksheet_.States(), worksheet_.Names(), *chain) : QString();
    }
    case PrintContent::AllReports:
      break;
  }
  return worksheet_.IsAutoSaved() || worksheet_.FilePath().isEmpty() ? QStringLiteral("设计报告")
                                                                     : DocumentName();
}

// A4 at high resolution before any dialog, so the dialogs start from it. Without a content back
// nothing is printed and the status line stays as it was.
void TChartWindow::Print(PrintContent offered) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  const std::optional<PrintContent> content = AskToPrint(printer, offered);
  if (content) stateList_->ShowMessage(PrintOn(printer, *content));
}

std::optional<PrintContent> TChartWindow::AskWithPrintDialogs(QPrinter& printer,
                                                              PrintContent offered) {
  // Lives for the whole function, so the choice, the preview and Qt's print dialog are all in
  // Chinese.
  const ChineseQtTexts texts;
  TPrintChoice choice(offered, PrintName(PrintContent::Report),
                      static_cast<int>(DesignChains(worksheet_.States()).size()), this);
  if (choice.exec() != QDialog::Accepted) return std::nullopt;
  const PrintContent content = choice.Content();
  const QString name = PrintName(content);
  // The chart page lies landscape; reports stand portrait.
  printer.setPageOrientation(content == PrintContent::Chart ? QPageLayout::Landscape
                                                            : QPageLayout::Portrait);
  // The job's name is made file-safe, falling back to the document's name.
  printer.setDocName(SafeFileName(name, DocumentName()));
  if (choice.PreviewAsked()) {
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    QString outcome;
    // The preview may ask for pages more than once; each request paints again, and outcome keeps
    // the message of the last one.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&](QPrinter* target) { Dispatch([&] { outcome = PrintOn(*target, content); }); });
    // Accepted once the preview's own 打印 has printed, through paintRequested.
    if (preview.exec() == QDialog::Accepted) stateList_->ShowMessage(outcome);
    // The preview has already printed or been closed, so nothing is handed back for Print to print
    // again.
    return std::nullopt;
  }
  // The file offered is the export folder's safe name for this content with .pdf.
  const std::unique_ptr<QPrintDialog> dialog =
      MakePrintDialog(printer, ExportPath(name, QStringLiteral(".pdf")), this);
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  return content;
}

QString TChartWindow::PrintOn(QPrinter& printer, PrintContent content) {
  // Only a PDF printer with a file name counts as printing to a file; `where` is that path in
  // native form, or else the printer's name, for every message below.
  const bool toFile =
      printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
  const QString where = toFile ? Native(printer.outputFileName()) : printer.printerName();
  if (toFile) {
    // Whether the file can be made at all, which has a message of its own; the printer writes
    // it in place.
    QSaveFile probe(printer.outputFileName());
    // Opening and cancelling a QSaveFile tests that the file can be made without touching a file
    // already there.
    if (!probe.open(QIODevice::WriteOnly)) {
      return QString::fromUtf8(kPrintNotCreatedText).arg(where);
    }
    probe.cancelWriting();
  }
  if (content == PrintContent::Chart) {
    QPainter painter;
    // A refused begin means the file could not be made or the printer took no job, worded
    // accordingly.
    if (!painter.begin(&printer)) {
      return QString::fromUtf8(toFile ? kPrintNotCreatedText : kPrintNoPrinterText).arg(where);
    }
    // The page is laid out from the printer's viewport and resolution and the chart widget's
    // present size, so the chart prints as the view shows it.
    PaintChartPage(painter, QRectF(painter.viewport()), printer.resolution(), chart_->size(),
                   chart_->Drawing(),
                   ExportHeading(chart_->DrawnPressurePa(), QDate::currentDate()));
    // end failing means not every page reached the printer or file.
    if (!painter.end()) return QString::fromUtf8(kPrintIncompleteText).arg(where);
  } else {
    // Report uses only the shown design; when none is shown the list stays empty and the no-design
    // message is returned.
    std::vector<std::uint64_t> chains;
    if (content == PrintContent::AllReports) {
      chains = DesignChains(worksheet_.States());
    } else if (const std::optional<std::uint64_t> shown = toolPanel_->DesignTab().ShownChain()) {
      chains = {*shown};
    }
    if (chains.empty()) return QString::fromUtf8(kPrintNoDesignText);
    QString why;
    // kReportNotPaintedText means the device did not take the pages and is reported as incomplete
    // for `where`; any other reason says why the report cannot be drawn and is quoted.
    if (!PaintDesignReport(printer, ReportInput(chains), &why)) {
      return why == QString::fromUtf8(kReportNotPaintedText)
                 ? QString::fromUtf8(kPrintIncompleteText).arg(where)
                 : QString::fromUtf8(kPrintRefusedText).arg(why);
    }
  }
  // Reached only when every step above succeeded.
  return QString::fromUtf8(toFile ? kPrintedToFileText : kPrintedText).arg(where);
}

}  // namespace nimbrel
