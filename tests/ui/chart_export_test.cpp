// SPDX-License-Identifier: MIT
// The chart window's 导出… to a scalable picture and to a page, driven through the window's button
// offscreen: the SVG is a document of the chart area's size holding the chart's own texts, an
// export that cannot be written whole is reported and leaves the folder as it was, and the PDF
// page's heading line reads as it should. The CSV and PNG exports and the import are driven in
// state_list_test. Every folder is a temporary one.

#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QStringList>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "../render/pdf_pages.hpp"
#include "calc/number_text.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/main/air.hpp"
#include "ui/testing/main_window_harness.hpp"
#include "ui/worksheet/state_list.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/csv.hpp"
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

  // 导出… with `path` as the file the user chose under the file type `filter` (none: the user
  // chose no type); the status line's text after it.
  static QString ExportThroughTheButton(TChartWindow& chart, const QString& path,
                                        const QString& filter = {}) {
    chart.ChooseFile = [path, filter](bool, const QString&, const QString&) {
      return FileChoice{path, filter};
    };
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

    const QSize area = chart->Chart().size();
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

  // The PDF page draws every text of the chart, not only its text layer: the page's heading, the
  // chart's title and t [℃] along its top edge, and the newest state's value box, each where the
  // text layer places it, are ink when the page is rasterised.
  void thePdfPageDrawsTheTitlesAndTheValueBox() {
    if (!testing::PopplerInstalled()) QSKIP("poppler-utils (scripts/setup) is missing");
    Compute("30", "40");
    Compute("23", "60");
    TChartWindow* chart = OpenChart();
    QVERIFY(chart != nullptr);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("design.pdf");
    QCOMPARE(ExportThroughTheButton(*chart, path),
             "已导出到 " + QDir::toNativeSeparators(path) + "。");
    const std::vector<testing::PdfWord> words = testing::PdfPageWords(path, 1);
    std::vector<testing::PdfWord> drawn;
    for (std::size_t i = 0; i < words.size(); ++i) {
      const QString& w = words[i].text;
      if (w == "焓湿图" || w == "大气压力" || w == "[℃]" || w == "23.00" || w == "60.00") {
        drawn.push_back(words[i]);
      }
    }
    // The heading's 焓湿图 and 大气压力, the chart title's, t [℃], and t and φ in the value box.
    QCOMPARE(drawn.size(), std::size_t{7});
    constexpr int kDpi = 100;
    const QImage page = testing::PdfPageImage(path, 1, kDpi, folder.filePath("page"));
    QVERIFY(!page.isNull());
    for (const testing::PdfWord& w : drawn) {
      const double ink = testing::InkShare(page, w.box, kDpi);
      QVERIFY2(ink >= 0.05, qPrintable(QString("\"%1\" is blank (ink %2)").arg(w.text).arg(ink)));
    }
    QVERIFY(errors_.empty());
  }

  // A name typed without a suffix the export knows takes the suffix of the file type chosen in
  // the dialog; a suffix the export knows wins over the type.
  void theChosenFileTypeGivesTheSuffix_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix, PNG") << "design"
                                    << "PNG 图像 (*.png)"
                                    << "design.png";
    QTest::newRow("no suffix, PDF") << "design"
                                    << "PDF 文档 (*.pdf)"
                                    << "design.pdf";
    QTest::newRow("a dot in the name") << "design.v2"
                                       << "SVG 图像 (*.svg)"
                                       << "design.v2.svg";
    QTest::newRow("a known suffix wins") << "design.CSV"
                                         << "PNG 图像 (*.png)"
                                         << "design.CSV";
  }
  void theChosenFileTypeGivesTheSuffix() {
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    Compute("30", "40");
    TChartWindow* chart = OpenChart();
    QVERIFY(chart != nullptr);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(written);
    QCOMPARE(ExportThroughTheButton(*chart, folder.filePath(typed), filter),
             "已导出到 " + QDir::toNativeSeparators(path) + "。");
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
    QVERIFY(errors_.empty());
  }

  // The dialog itself: the user picks the PNG type and clicks 导出. The dialog speaks Chinese,
  // opens in the design file's folder offering the design file's name, and the picture is
  // written there under that name with the chosen type's suffix.
  void theExportDialogSpeaksChineseAndTakesTheChosenType() {
    Compute("30", "40");
    TChartWindow* chart = OpenChart();
    QVERIFY(chart != nullptr);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    chart->ChooseDesignFile = [&](bool, const QString&, const QString&) {
      return FileChoice{folder.filePath("泵房 B2"), {}};
    };
    chart->SaveDesignAs();
    QCOMPARE(chart->Caption(), std::string("焓湿图 — 泵房 B2.nimbrel"));
    QStringList seen;
    QString openedIn;
    QString offered;
    bool answered = false;
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      // A check that fails below ends the lambda: the dialog is then closed, not left waiting.
      const std::unique_ptr<QFileDialog, void (*)(QFileDialog*)> closer(dialog, [](QFileDialog* d) {
        if (d->isVisible()) d->reject();
      });
      seen << dialog->windowTitle();
      for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto* label = dialog->findChild<QLabel*>(name);
        seen << (label != nullptr ? label->text() : QString());
      }
      for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
        seen << button->text();
      }
      openedIn = dialog->directory().absolutePath();
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      QVERIFY(name != nullptr);
      offered = name->text();
      auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
      QVERIFY(types != nullptr);
      types->setFocus();
      QTest::keyClick(types, Qt::Key_Down);  // from CSV to PNG
      QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->buttons().constFirst(),
                        Qt::LeftButton);
      answered = true;
    });
    MainWindowHarness::Click(chart->StateList().ExportButton());
    QVERIFY(answered);
    QCOMPARE(seen, (QStringList{"导出", "查找范围：", "文件名：", "文件类型：", "导出", "取消"}));
    QCOMPARE(openedIn, QDir(folder.path()).absolutePath());
    QCOMPARE(offered, QString("泵房 B2"));
    const QString path = folder.filePath("泵房 B2.png");
    QCOMPARE(chart->StateList().StatusLine()->text(),
             "已导出到 " + QDir::toNativeSeparators(path) + "。");
    QVERIFY(!QImage(path).isNull());
    QVERIFY(errors_.empty());
  }

  // Where each dialog opens: 导出… in the documents folder for the auto-saved worksheet (the
  // home folder where that folder is missing), offering 焓湿图; in the design file's folder once
  // there is one, offering its name; 导入… where the user last chose a file.
  void everyExportOpensWhereTheWorkIs() {
    Compute("30", "40");
    TChartWindow* chart = OpenChart();
    QVERIFY(chart != nullptr);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The user's documents folder, as the desktop names it in its user-dirs file.
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
      if (configBefore.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
      } else {
        qputenv("XDG_CONFIG_HOME", configBefore);
      }
    });
    const QString documents = folder.filePath("我的文档");
    QVERIFY(QDir().mkpath(folder.filePath("config")));
    QFile dirs(folder.filePath("config/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write(("XDG_DOCUMENTS_DIR=\"" + documents + "\"\n").toUtf8());
    dirs.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath("config")));

    QStringList starts;
    QString chosen;
    chart->ChooseFile = [&](bool, const QString&, const QString& start) {
      starts << start;
      return FileChoice{chosen, {}};
    };
    const auto exportStart = [&] {
      starts.clear();
      MainWindowHarness::Click(chart->StateList().ExportButton());
      return starts.value(0);
    };
    // The documents folder not made yet: the home folder.
    QCOMPARE(exportStart(), QDir(QDir::homePath()).filePath("焓湿图"));
    QVERIFY(QDir().mkpath(documents));
    QCOMPARE(exportStart(), QDir(documents).filePath("焓湿图"));

    chart->ChooseDesignFile = [&](bool, const QString&, const QString&) {
      return FileChoice{folder.filePath("项目/机房.nimbrel"), {}};
    };
    QVERIFY(QDir().mkpath(folder.filePath("项目")));
    chart->SaveDesignAs();
    QCOMPARE(exportStart(), folder.filePath("项目/机房"));

    // 导入… opens where the last file was chosen.
    chosen = folder.filePath("导出/状态.csv");
    QVERIFY(QDir().mkpath(folder.filePath("导出")));
    exportStart();
    starts.clear();
    chosen.clear();
    MainWindowHarness::Click(chart->StateList().ImportButton());
    QCOMPARE(starts, QStringList{QDir(folder.path()).absoluteFilePath("导出")});
    QVERIFY(errors_.empty());
  }

  // A large CSV is read off the window's thread: a progress bar shows, the window keeps turning
  // its event loop, 取消 adds nothing, and an import left to run adds every row as one step.
  void aLargeImportRunsBehindAProgressBarThatCancels() {
    Compute("30", "40");
    TChartWindow* chart = OpenChart();
    QVERIFY(chart != nullptr);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString one = folder.filePath("one.csv");
    QCOMPARE(chart->ExportTo(one), "已导出到 " + QDir::toNativeSeparators(one) + "。");
    QFile source(one);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = source.readAll().split('\n');
    QCOMPARE(lines.size(), 3);    // the header, the state, and nothing after the last line break
    constexpr int kRows = 40000;  // some 2.4 MB
    QByteArray big = lines[0] + '\n';
    for (int i = 0; i < kRows; ++i) big += lines[1] + '\n';
    const QString path = folder.filePath("big.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(big);
    file.close();
    chart->ChooseFile = [path](bool, const QString&, const QString&) {
      return FileChoice{path, {}};
    };
    QAbstractItemModel* model = chart->StateList().Table()->model();
    QCOMPARE(model->rowCount(), 1);

    // Watches for the progress bar while the import runs, and presses its 取消 when asked.
    bool cancel = true;
    int ticks = 0;
    bool shown = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
      ++ticks;
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QProgressDialog*>(top);
        if (dialog == nullptr || !dialog->isVisible() ||
            dialog->objectName() != QStringLiteral("ImportProgress")) {
          continue;
        }
        shown = true;
        if (cancel) {
          for (auto* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("取消")) QTest::mouseClick(button, Qt::LeftButton);
          }
        }
      }
    });
    watch.start(5);
    MainWindowHarness::Click(chart->StateList().ImportButton());
    QVERIFY(shown);
    QCOMPARE(chart->StateList().StatusLine()->text(), QString::fromUtf8(kCsvCancelledText));
    QCOMPARE(model->rowCount(), 1);

    cancel = false;
    shown = false;
    ticks = 0;
    QElapsedTimer clock;
    clock.start();
    MainWindowHarness::Click(chart->StateList().ImportButton());
    const qint64 ms = clock.elapsed();
    watch.stop();
    QVERIFY(shown);
    QCOMPARE(chart->StateList().StatusLine()->text(),
             QStringLiteral("已导入 %1 个状态。").arg(kRows));
    QCOMPARE(model->rowCount(), 1 + kRows);
    // The window's event loop ran all along: the watch fired while the rows were read.
    QVERIFY2(ticks > 2, qPrintable(QString::number(ticks)));
    qInfo("%d rows imported in %lld ms, the event loop turning %d times meanwhile", kRows, ms,
          ticks);
    QVERIFY(errors_.empty());
  }

  // The name offered comes from the file or the design, which anyone may have named: whatever it
  // holds, the file offered is one name in the export folder.
  void aNameOfferedNeverLeavesTheExportFolder() {
    TChartWindow* chart = OpenChart();
    QVERIFY(chart != nullptr);
    const QString folder = chart->ExportFolder();
    struct Case {
      const char* name;
      QString given;
      QString expected;
    };
    const Case cases[] = {
        {"a plain name", "夏季一次回风 1", "夏季一次回风 1.pdf"},
        {"climbing out", "../../报告", "_.._报告.pdf"},
        {"an absolute path", "/etc/passwd", "_etc_passwd.pdf"},
        {"a line break", "A\nB", "A_B.pdf"},
        {"nothing left", " .. ", "焓湿图.pdf"},
    };
    for (const Case& c : cases) {
      const QString path = chart->ExportPath(c.given, ".pdf");
      QVERIFY2(QFileInfo(path).absolutePath() == QFileInfo(folder).absoluteFilePath(), c.name);
      QVERIFY2(QFileInfo(path).fileName() == c.expected, qPrintable(path));
    }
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
