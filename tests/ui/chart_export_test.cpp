// SPDX-License-Identifier: MIT
// The chart window's 导出… to a scalable picture and to a page, driven through the window's button
// offscreen: the SVG is a document of the chart area's size holding the chart's own texts, an
// export that cannot be written whole is reported and leaves the folder as it was, and the PDF
// page's heading line reads as it should. The CSV and PNG exports and the import are driven in
// state_list_test. Every folder is a temporary one.

#include <sys/resource.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStringList>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <csignal>
#include <string>
#include <vector>

#include "calc/number_text.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/main/air.hpp"
#include "ui/testing/main_window_harness.hpp"
#include "ui/worksheet/state_list.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {
namespace {

// While it lives, no file this process writes may grow beyond `bytes`: a write past that fails
// with EFBIG, as a write to a full disk fails with ENOSPC. The signal the system sends with it is
// ignored, so the write returns its error instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : bytes_(bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    signalBefore_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, signalBefore_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  [[nodiscard]] bool Set() const {
    rlimit limit = before_;
    limit.rlim_cur = bytes_;
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }

 private:
  rlim_t bytes_;
  rlimit before_{};
  void (*signalBefore_)(int) = nullptr;
};

}  // namespace

class ChartExportTest : public QObject {
  Q_OBJECT

 private:
  MainWindowHarness harness_;
  std::vector<std::string>& errors_ = harness_.Errors();

  TForm1& F() { return harness_.Form(); }

  void Compute(const std::string& t, const std::string& phi) {
    F().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&F()));
    if (F().RadioGroup1->ItemIndex() != 1) MainWindowHarness::Click(F().RadioGroup1->Item(1));
    MainWindowHarness::Type(F().Edit1, t);
    MainWindowHarness::Type(F().Edit2, phi);
    MainWindowHarness::Click(F().Button1);
  }

  // F2 in the main window, as the user opens the chart after computing there.
  TChartWindow* OpenChart() {
    F().activateWindow();
    if (!QTest::qWaitForWindowActive(&F())) return nullptr;
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : static_cast<QWidget*>(&F()), Qt::Key_F2);
    TChartWindow* chart = F().ChartWindow();
    return chart != nullptr && QTest::qWaitForWindowActive(chart) ? chart : nullptr;
  }

  // 导出… with `path` as the file the user chose; the status line's text after it.
  static QString ExportThroughTheButton(TChartWindow& chart, const QString& path) {
    chart.ChooseFile = [path](bool, const QString&) { return path; };
    MainWindowHarness::Click(chart.StateList().ExportButton());
    return chart.StateList().StatusLine()->text();
  }

 private slots:
  void initTestCase() { harness_.StartApplication(); }
  void init() { QVERIFY(harness_.OpenWindow()); }
  void cleanup() {
    harness_.CloseWindow();
    SetDecimalMark('.');
  }
  void cleanupTestCase() { harness_.StopApplication(); }

  void thePageHeadingNamesTheChartThePressureAndTheDate_data() {
    QTest::addColumn<double>("pressurePa");
    QTest::addColumn<char>("decimalMark");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sea level") << 101325.0 << '.'
                               << "焓湿图    大气压力 B = 101.325 kPa    2024-03-07";
    QTest::newRow("at altitude, whole kPa keep three decimals")
        << 80000.0 << '.' << "焓湿图    大气压力 B = 80.000 kPa    2024-03-07";
    QTest::newRow("the program's decimal mark")
        << 101325.0 << ',' << "焓湿图    大气压力 B = 101,325 kPa    2024-03-07";
  }
  void thePageHeadingNamesTheChartThePressureAndTheDate() {
    QFETCH(double, pressurePa);
    QFETCH(char, decimalMark);
    QFETCH(QString, expected);
    SetDecimalMark(decimalMark);
    QCOMPARE(ExportHeading(pressurePa, QDate(2024, 3, 7)), expected);
  }

  void theSvgIsTheChartAreaWithTheChartsTexts() {
    Compute("30", "40");
    Compute("23", "60");
    TChartWindow* chart = OpenChart();
    QVERIFY(chart != nullptr);
    // The first state named in place, as the user does, so its label is a text of our own.
    TStateTable& table = *chart->StateList().Table();
    const QPoint nameCell = table.visualRect(table.model()->index(0, kNameColumn)).center();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, nameCell);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, nameCell);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor != nullptr && editor != &table);
    QTest::keyClicks(editor, "Outdoor W");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(F().States().States()[0].name, QString("Outdoor W"));

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("design.SVG");
    QCOMPARE(ExportThroughTheButton(*chart, path),
             "已导出到 " + QDir::toNativeSeparators(path) + "。");

    const QSize area = chart->ChartArea().toRect().size();
    QSvgRenderer renderer(path);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBox().size(), area);

    // The texts are the document's own, not pixels of a picture inside it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString root;
    QStringList open;  // the elements the reader is in, outermost first
    QString title;
    QStringList texts;
    while (!xml.atEnd()) {
      switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
          if (root.isEmpty()) root = xml.name().toString();
          open << xml.name().toString();
          break;
        case QXmlStreamReader::EndElement:
          open.removeLast();
          break;
        case QXmlStreamReader::Characters:
          if (xml.isWhitespace() || open.isEmpty()) break;
          if (open.last() == "title") title += xml.text();
          if (open.last() == "text" || open.last() == "tspan")
            texts << xml.text().trimmed().toString();
          break;
        default:
          break;
      }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(root, QString("svg"));
    QCOMPARE(title, QString("焓湿图"));
    for (const QString& expected :
         {QString("Outdoor W"), QString("t [℃]"), QString("t = 23.00 ℃")}) {
      QVERIFY2(texts.contains(expected), qPrintable(expected + " is not among " + texts.join('|')));
    }
    QVERIFY(errors_.empty());
  }

  void anExportToAMissingFolderIsReportedAndLeavesNoFile_data() {
    QTest::addColumn<QString>("suffix");
    QTest::newRow("csv") << "csv";
    QTest::newRow("svg") << "svg";
    QTest::newRow("png") << "png";
    QTest::newRow("pdf") << "pdf";
  }
  void anExportToAMissingFolderIsReportedAndLeavesNoFile() {
    QFETCH(QString, suffix);
    Compute("30", "40");
    TChartWindow* chart = OpenChart();
    QVERIFY(chart != nullptr);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("missing/design." + suffix);
    QCOMPARE(
        ExportThroughTheButton(*chart, path),
        "无法导出：文件夹 " + QDir::toNativeSeparators(folder.filePath("missing")) + " 不存在。");
    QVERIFY(QDir(folder.path())
                .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QVERIFY(errors_.empty());
  }

  // A disk that fills up while the export is written (here: a limit on the size of any file this
  // process writes, which the system enforces as it would a full disk, for root too): the export
  // says so, and the file that was there before keeps every byte. Nothing else is left behind.
  void anExportThatCannotBeWrittenWholeKeepsTheOldFile_data() {
    QTest::addColumn<QString>("suffix");
    QTest::newRow("csv") << "csv";
    QTest::newRow("svg") << "svg";
    QTest::newRow("png") << "png";
    QTest::newRow("pdf") << "pdf";
  }
  void anExportThatCannotBeWrittenWholeKeepsTheOldFile() {
    QFETCH(QString, suffix);
    Compute("30", "40");
    TChartWindow* chart = OpenChart();
    QVERIFY(chart != nullptr);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("design." + suffix);
    const QByteArray old = QByteArray("the previous export\n").repeated(20);
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QCOMPARE(file.write(old), old.size());
    }
    QString message;
    {
      const FileSizeLimit limit(64);
      QVERIFY(limit.Set());
      message = ExportThroughTheButton(*chart, path);
    }
    QCOMPARE(message, "无法导出：" + QDir::toNativeSeparators(path) +
                          " 没能完整写出（磁盘可能已满）。原有文件保持不变。");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"design." + suffix});
    // With room on the disk again the same export goes through.
    QCOMPARE(ExportThroughTheButton(*chart, path),
             "已导出到 " + QDir::toNativeSeparators(path) + "。");
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() != old);
    QVERIFY(errors_.empty());
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::ChartExportTest)
#include "chart_export_test.moc"
