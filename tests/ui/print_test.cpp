// SPDX-License-Identifier: MIT
// The chart window's 打印…, offscreen, on a PDF printer: the pages it prints (rasterised with
// pdftoppm and looked at, not read as text), the ways to ask for it (the 文件 menu, Ctrl+P, the
// chart's context menu) with the dialogs replaced by the test's answer, a printer that cannot
// start, and the dialogs themselves: the choice before Qt's print dialog, and Qt's dialog
// offering the file where the work is.

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <optional>

#include "chart_window_fixture.hpp"
#include "render/report.hpp"
#include "tests/worksheet/worksheet_test_support.hpp"
#include "toolkit_test_support.hpp"
#include "ui/chart/chart_print.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/worksheet/state_list.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

using testing::AirAt;
using testing::Child;

namespace {

constexpr double kPa = 101325;

// The pages of the PDF at `path` as pdftoppm draws them at `dpi`, in order; none when pdftoppm
// fails or the file is no PDF.
std::vector<QImage> Pages(const QString& path, int dpi) {
  QTemporaryDir out;
  QProcess process;
  process.start(QStandardPaths::findExecutable("pdftoppm"),
                {"-r", QString::number(dpi), "-png", path, out.filePath("page")});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  std::vector<QImage> pages;
  const QStringList files = QDir(out.path()).entryList({"page-*.png"}, QDir::Files, QDir::Name);
  for (const QString& file : files) pages.emplace_back(out.filePath(file));
  return pages;
}

// The share of the pixels of `rect` in `page` that are not paper white.
double InkShare(const QImage& page, const QRect& rect) {
  const QRect in = rect.intersected(page.rect());
  if (in.isEmpty()) return 0;
  long ink = 0;
  for (int y = in.top(); y <= in.bottom(); ++y) {
    for (int x = in.left(); x <= in.right(); ++x) {
      const QColor c = page.pixelColor(x, y);
      ink += std::min({c.red(), c.green(), c.blue()}) < 200;
    }
  }
  return static_cast<double>(ink) / (static_cast<double>(in.width()) * in.height());
}

// Whether `page` holds a pixel of the newest state's red.
bool HoldsNewestRed(const QImage& page) {
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (c.red() > 180 && c.green() < 90 && c.blue() < 90) return true;
    }
  }
  return false;
}

}  // namespace

class PrintTest : public testing::ChartWindowFixture {
  Q_OBJECT

 private:
  QTemporaryDir out_;
  int asked_ = 0;
  std::optional<PrintContent> offered_;

  // A PDF printer writing to `path`, A4 in `orientation`, as the print dialog sets one up when
  // the user prints to a file.
  static void ToFile(QPrinter& printer, const QString& path, QPageLayout::Orientation orientation) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(orientation);
  }

  // The dialogs answered as the user would: print `content` to a PDF file at `path`; or cancel
  // when `content` is empty. Counts the questions and keeps what was offered.
  void AnswerPrint(std::optional<PrintContent> content, const QString& path) {
    chart_->AskToPrint = [this, content, path](QPrinter& printer, PrintContent offered) {
      ++asked_;
      offered_ = offered;
      if (content) ToFile(printer, path, QPageLayout::Landscape);
      return content;
    };
  }

  void AddStates() {
    worksheet_->AddComputed(AirAt(34, 0.6), kPa);
    worksheet_->AddComputed(AirAt(26, 0.55), kPa);
  }

  // A summer design on the first two states (W 34 °C / 60 %, N 26 °C / 55 %), with `heatKw` of
  // room load: its states join the list and the 系统设计 tab shows it, the newest design.
  void AddDesign(double heatKw) {
    DesignOrigin d;
    d.design = SystemDesign::PrimaryReturnSummer;
    d.heatKw = heatKw;
    d.moistureKgPerH = 9;
    d.freshAir = 0.2;
    d.supplyTempDifference = 8;
    worksheet_->AddDerivedStates(
        NewDesignStates(d, worksheet_->States()[0], worksheet_->States()[1], worksheet_->NextId()));
  }

  QString Status() const { return chart_->StateList().StatusLine()->text(); }

  // The popup menu opened by a right click on the chart's view.
  QMenu* ChartMenu() {
    TChartView& view = chart_->Chart();
    const QPoint at = view.rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }

  static void ChooseFromMenu(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
      if (action->text() == text) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return;
      }
    }
    QFAIL(qPrintable("no menu item " + text));
  }

 private slots:
  void init() {
    QVERIFY(OpenChartWindow(600));
    QVERIFY(out_.isValid());
    asked_ = 0;
    offered_.reset();
  }
  void cleanup() {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    CloseChartWindow();
  }

  // The chart printed on a PDF printer: one landscape page, the heading over the chart, the
  // chart inked across the page with the newest state in red. The status line names the file.
  void theChartPrintsOnOnePage() {
    AddStates();
    const QString path = out_.filePath("chart.pdf");
    QPrinter printer(QPrinter::HighResolution);
    ToFile(printer, path, QPageLayout::Landscape);
    QCOMPARE(chart_->PrintOn(printer, PrintContent::Chart),
             "已打印到 " + QDir::toNativeSeparators(path) + "。");
    const std::vector<QImage> pages = Pages(path, 60);
    QCOMPARE(pages.size(), std::size_t{1});
    const QImage& page = pages.front();
    QVERIFY2(page.width() > page.height(), "a landscape page");
    // The heading's band at the top of the printable area (margins of about 6 mm: 14 pixels),
    // then the chart below it, filling most of the page's width.
    const int margin = 14;
    QVERIFY(InkShare(page, QRect(margin, margin, page.width() / 2, 20)) > 0.01);
    const QRect chart(margin, 60, page.width() - 2 * margin, page.height() - 60 - margin);
    QVERIFY2(InkShare(page, chart) > 0.03, qPrintable(QString::number(InkShare(page, chart))));
    for (const QRect& quarter :
         {QRect(chart.topLeft(), chart.size() / 2), QRect(chart.center(), chart.size() / 2)}) {
      QVERIFY(InkShare(page, quarter) > 0.01);
    }
    QVERIFY(HoldsNewestRed(page));
  }

  // 打印… is asked for from the 文件 menu, with Ctrl+P anywhere in the window and from the chart's
  // context menu; each asks once, offering the chart (no design in the list), and prints what
  // the answer says. A cancelled question prints nothing and says nothing.
  void everyWayToPrintAsksAndPrints() {
    AddStates();
    const QString path = out_.filePath("焓湿图.pdf");
    const QString printed = "已打印到 " + QDir::toNativeSeparators(path) + "。";

    // Ctrl+P with the keys in the chart, once clicked, cancelled: asked, nothing printed, the
    // status line as it was.
    chart_->StateList().ShowMessage("before");
    AnswerPrint(std::nullopt, path);
    QTest::mouseClick(&chart_->Chart(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(QApplication::focusWidget(), &chart_->Chart());
    QTest::keyClick(&chart_->Chart(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(asked_, 1);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(Status(), QString("before"));
    AnswerPrint(PrintContent::Chart, path);

    // Ctrl+P, with the keys in the state list.
    chart_->StateList().Table()->setFocus();
    QTest::keyClick(chart_->StateList().Table(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(asked_, 2);
    QCOMPARE(offered_, std::optional(PrintContent::Chart));
    QCOMPARE(Status(), printed);
    QCOMPARE(Pages(path, 20).size(), std::size_t{1});
    QVERIFY(QFile::remove(path));

    // 文件 → 打印…, shown with its shortcut.
    QToolButton* file = chart_->StateList().FileButton();
    QTimer::singleShot(0, [this] {
      QMenu* menu = chart_->StateList().FileButton()->menu();
      QTRY_VERIFY(menu->isVisible());
      QAction* print = chart_->PrintAction();
      QVERIFY(menu->actions().contains(print));
      QCOMPARE(print->text(), QString("打印…"));
      QCOMPARE(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
      ChooseFromMenu(menu, "打印…");
    });
    QTest::mouseClick(file, Qt::LeftButton);
    QTRY_COMPARE(asked_, 3);
    QCOMPARE(Status(), printed);
    QVERIFY(QFile::exists(path));
    QVERIFY(QFile::remove(path));

    // The chart's context menu: 复制图像, then 打印….
    QMenu* menu = ChartMenu();
    QVERIFY(menu != nullptr);
    QStringList items;
    for (QAction* action : menu->actions()) items << action->text();
    QCOMPARE(items, (QStringList{"复制图像", "打印…"}));
    ChooseFromMenu(menu, "打印…");
    QCOMPARE(asked_, 4);
    QCOMPARE(offered_, std::optional(PrintContent::Chart));
    QVERIFY(QFile::exists(path));
    QVERIFY(QFile::remove(path));

    // With a design shown in the 系统设计 tab, the 文件 menu's 打印… offers its report; the
    // chart's own still offers the chart.
    AddDesign(25);
    chart_->PrintAction()->trigger();
    QCOMPARE(asked_, 5);
    QCOMPARE(offered_, std::optional(PrintContent::Report));
    QVERIFY(QFile::remove(path));
    menu = ChartMenu();
    QVERIFY(menu != nullptr);
    ChooseFromMenu(menu, "打印…");
    QCOMPARE(asked_, 6);
    QCOMPARE(offered_, std::optional(PrintContent::Chart));
    QVERIFY(QFile::remove(path));
  }

  // A file the printer cannot make (its folder is gone) is said, and nothing is written.
  void aPrinterThatCannotStartIsSaid() {
    AddStates();
    const QString path = out_.filePath("gone/chart.pdf");
    QPrinter printer(QPrinter::HighResolution);
    ToFile(printer, path, QPageLayout::Landscape);
    QCOMPARE(chart_->PrintOn(printer, PrintContent::Chart), "无法打印：无法创建 " +
                                                                QDir::toNativeSeparators(path) +
                                                                "（文件夹或原有文件不允许写入）。");
    QVERIFY(!QFileInfo::exists(out_.filePath("gone")));
  }

  // The report on a PDF printer, portrait: the shown design's report and every design's, each
  // with as many pages as the same report exported to a PDF file, none of them blank. A list
  // without a design prints nothing and says so.
  void theReportsPrintAsTheyExport() {
    AddStates();
    const QString none = out_.filePath("none.pdf");
    QPrinter empty(QPrinter::HighResolution);
    ToFile(empty, none, QPageLayout::Portrait);
    QCOMPARE(chart_->PrintOn(empty, PrintContent::AllReports),
             QString("无法打印设计报告：列表中还没有系统设计。"));
    QVERIFY(!QFileInfo::exists(none));

    AddDesign(25);
    AddDesign(40);
    const std::vector<std::uint64_t> chains = DesignChains(worksheet_->States());
    QCOMPARE(chains.size(), std::size_t{2});
    std::size_t shownPages = 0;
    for (const PrintContent content : {PrintContent::Report, PrintContent::AllReports}) {
      const bool all = content == PrintContent::AllReports;
      const QString path = out_.filePath(all ? "all.pdf" : "shown.pdf");
      QPrinter printer(QPrinter::HighResolution);
      ToFile(printer, path, QPageLayout::Portrait);
      QCOMPARE(chart_->PrintOn(printer, content),
               "已打印到 " + QDir::toNativeSeparators(path) + "。");
      const std::vector<QImage> pages = Pages(path, 20);
      // The same report exported: the designs as the list names them, today's date.
      DesignReportInput in;
      in.states = worksheet_->States();
      for (const std::uint64_t chain : all ? chains : std::vector{chains.back()}) {
        in.designs.push_back({chain, DesignName(in.states, {}, chain)});
      }
      in.date = QDate::currentDate();
      QString why;
      const std::optional<QByteArray> exported = DesignReportPdf(in, &why);
      QVERIFY2(exported.has_value(), qPrintable(why));
      const QString exportedPath = out_.filePath("exported.pdf");
      QFile file(exportedPath);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(*exported);
      file.close();
      QCOMPARE(pages.size(), Pages(exportedPath, 20).size());
      QVERIFY(pages.size() >= (all ? 3u : 2u));
      for (const QImage& page : pages) {
        QVERIFY(page.height() > page.width());
        QVERIFY(InkShare(page, page.rect()) > 0.005);
      }
      if (all) {
        QVERIFY2(pages.size() > shownPages, "every design's report is longer than one design's");
      } else {
        shownPages = pages.size();
      }
    }
  }

  // The choice before the print dialog: the chart, the shown design's report or every design's,
  // the offered one chosen where it can be; a report that cannot be printed is not offered.
  // 预览… and 打印… both accept it, saying which.
  void theChoiceOffersTheChartOrTheReports() {
    struct Case {
      const char* name;
      PrintContent offered;
      QString report;
      int designs;
      PrintContent chosen;
      QString reportText;
      QString allText;
    };
    const Case cases[] = {
        {"the shown report offered", PrintContent::Report, "夏季一次回风 2", 2,
         PrintContent::Report, "设计报告：夏季一次回风 2", "全部设计的报告（2 个设计）"},
        {"every report offered", PrintContent::AllReports, "夏季一次回风 2", 2,
         PrintContent::AllReports, "设计报告：夏季一次回风 2", "全部设计的报告（2 个设计）"},
        {"the chart offered", PrintContent::Chart, "夏季一次回风 1", 1, PrintContent::Chart,
         "设计报告：夏季一次回风 1", "全部设计的报告（1 个设计）"},
        {"no design: the chart", PrintContent::Report, "", 0, PrintContent::Chart,
         "设计报告（系统设计页上还没有设计）", "全部设计的报告（列表中还没有系统设计）"},
    };
    for (const Case& c : cases) {
      TPrintChoice choice(c.offered, c.report, c.designs, chart_.get());
      QVERIFY2(choice.windowTitle() == "打印", c.name);
      QVERIFY2(choice.Content() == c.chosen, c.name);
      auto* report = Child<QRadioButton>(choice, "PrintReport");
      auto* all = Child<QRadioButton>(choice, "PrintAllReports");
      QVERIFY2(report->isEnabled() == !c.report.isEmpty(), c.name);
      QVERIFY2(all->isEnabled() == (c.designs > 0), c.name);
      QVERIFY2(report->text() == c.reportText, c.name);
      QVERIFY2(all->text() == c.allText, c.name);
      QVERIFY2(Child<QRadioButton>(choice, "PrintChart")->text() == "焓湿图（当前显示的部分）",
               c.name);
    }
    for (const bool preview : {false, true}) {
      TPrintChoice choice(PrintContent::Report, "夏季一次回风 1", 1, chart_.get());
      choice.show();
      QVERIFY(QTest::qWaitForWindowExposed(&choice));
      QTest::mouseClick(Child<QRadioButton>(choice, "PrintChart"), Qt::LeftButton);
      QCOMPARE(choice.Content(), PrintContent::Chart);
      QTest::mouseClick(Child<QPushButton>(choice, preview ? "PrintPreviewButton" : "PrintButton"),
                        Qt::LeftButton);
      QCOMPARE(choice.result(), int{QDialog::Accepted});
      QCOMPARE(choice.PreviewAsked(), preview);
    }
  }

  // Qt's print dialog offers to print to the file named for what is printed, in the design
  // file's folder, rather than its own print.pdf in the working folder.
  void thePrintDialogOffersTheFileWhereTheWorkIs() {
    chart_->ChooseDesignFile = [this](bool, const QString&, const QString&) {
      return FileChoice{out_.filePath("机房 A.nimbrel"), {}};
    };
    chart_->SaveDesignAs();
    const QString file = chart_->ExportPath(chart_->DocumentName(), ".pdf");
    QCOMPARE(file, out_.filePath("机房 A.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    const std::unique_ptr<QPrintDialog> dialog = MakePrintDialog(printer, file, chart_.get());
    QCOMPARE(dialog->windowTitle(), QString("打印"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* name = Child<QLineEdit>(*dialog, "filename");
    QCOMPARE(name->text(), file);
    dialog->reject();
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::PrintTest)
#include "print_test.moc"
