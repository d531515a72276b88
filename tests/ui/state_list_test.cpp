// SPDX-License-Identifier: MIT
// The chart window's state list driven through real events, offscreen: the main window's computes
// fill it, names are typed in place and label the chart, rows and points select each other,
// Delete, 清空, Ctrl+Z and Ctrl+Shift+Z change it, Ctrl+C copies it, and the list and the window's
// geometry come back after a restart from the folders the window was given. Every folder is a
// temporary one: the user's own are never touched.

#include "ui/worksheet/state_list.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "tests/worksheet/worksheet_test_support.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/main/air.hpp"
#include "ui/testing/main_window_harness.hpp"
#include "ui/worksheet/column_widths.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

class StateListTest : public QObject {
  Q_OBJECT

 private:
  MainWindowHarness harness_;
  std::vector<std::string>& errors_ = harness_.Errors();

  TForm1& F() { return harness_.Form(); }

  void Compute(int mode, const std::string& first, const std::string& second) {
    F().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&F()));
    if (F().RadioGroup1->ItemIndex() != mode) MainWindowHarness::Click(F().RadioGroup1->Item(mode));
    MainWindowHarness::Type(F().Edit1, first);
    if (F().Edit2->isVisible()) MainWindowHarness::Type(F().Edit2, second);
    MainWindowHarness::Click(F().Button1);
  }

  // F2 in the main window, as the user opens the chart after computing there.
  TChartWindow& OpenChartWithF2() {
    F().activateWindow();
    if (!QTest::qWaitForWindowActive(&F())) throw std::runtime_error("the main window is inactive");
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : static_cast<QWidget*>(&F()), Qt::Key_F2);
    TChartWindow* chart = F().ChartWindow();
    if (chart == nullptr) throw std::runtime_error("F2 opened no chart window");
    if (!QTest::qWaitForWindowActive(chart)) throw std::runtime_error("the chart is not active");
    return *chart;
  }

  static TStateTable& Table(TChartWindow& chart) { return *chart.StateList().Table(); }

  static QString Cell(TChartWindow& chart, int row, int column) {
    return Table(chart).model()->index(row, column).data().toString();
  }

  static void ClickRow(TChartWindow& chart, int row, Qt::KeyboardModifiers modifiers = {}) {
    TStateTable& table = Table(chart);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, modifiers,
                      table.visualRect(table.model()->index(row, kDryBulbColumn)).center());
  }

  // The colour the chart's view shows at `point`, in its pixels.
  static QColor PixelAt(TChartWindow& chart, const QPointF& point) {
    QApplication::processEvents();
    const QImage image = chart.Chart().grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(std::lround(point.x() * ratio)),
                            static_cast<int>(std::lround(point.y() * ratio)));
  }

  static bool IsSelectionOrange(const QColor& c) {
    return c.red() > 200 && c.green() > 100 && c.green() < 200 && c.blue() < 80;
  }

 private slots:
  void initTestCase() { harness_.StartApplication(); }
  void init() { QVERIFY(harness_.OpenWindow()); }
  void cleanup() { harness_.CloseWindow(); }
  void cleanupTestCase() { harness_.StopApplication(); }

  void computesFillTheListAndAnExactRepeatAddsNothing() {
    TChartWindow& chart = OpenChartWithF2();
    Compute(1, "23", "60");
    Compute(1, "23", "60");  // the same state again: a double click on 计算
    Compute(1, "30", "40");
    QVERIFY(errors_.empty());
    QCOMPARE(Table(chart).model()->rowCount(), 2);
    QCOMPARE(chart.Chart().Markers().size(), std::size_t{2});
    struct Row {
      const char* name;
      int row;
      const char* number;
      const char* t;
      const char* phi;
    };
    const Row rows[] = {{"first compute", 0, "1", "23.00", "60.00"},
                        {"third compute, second row", 1, "2", "30.00", "40.00"}};
    for (const Row& r : rows) {
      // Each check names its row, so a failure says which one.
      QVERIFY2(Cell(chart, r.row, kNumberColumn) == r.number, r.name);
      QVERIFY2(Cell(chart, r.row, kNameColumn).isEmpty(), r.name);
      QVERIFY2(Cell(chart, r.row, kDryBulbColumn) == r.t, r.name);
      QVERIFY2(Cell(chart, r.row, kRelHumidityColumn) == r.phi, r.name);
      QVERIFY2(Cell(chart, r.row, kPressureColumn) == "101.325", r.name);
    }
    // A state keeps the pressure it was computed at.
    AtmosphericPressure = 80000.0;
    Compute(1, "23", "60");
    QCOMPARE(Cell(chart, 2, kPressureColumn), QString("80.000"));
  }

  void aNameTypedInPlaceLabelsThePoint() {
    Compute(1, "30", "40");
    Compute(1, "23", "60");
    TChartWindow& chart = OpenChartWithF2();
    TStateTable& table = Table(chart);
    const QRect nameCell = table.visualRect(table.model()->index(0, kNameColumn));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, nameCell.center());
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, nameCell.center());
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor != nullptr && editor != &table);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Outdoor W");
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once the key's event is done.
    QTRY_COMPARE(F().States().States()[0].name, QString("Outdoor W"));
    const std::vector<ChartMarker> markers = chart.Chart().Markers();
    QCOMPARE(markers[0].label, std::string("Outdoor W"));
    QCOMPARE(markers[1].label, std::string("2"));
    QVERIFY(chart.Chart().TipAt(ToQt(markers[0].at)).find("状态 Outdoor W") == 0);
    // The rename is one undo step.
    QTest::keyClick(&table, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(chart.Chart().Markers()[0].label, std::string("1"));
  }

  void rowsAndPointsSelectEachOther() {
    Compute(1, "30", "40");
    Compute(1, "10", "80");
    Compute(1, "23", "60");
    TChartWindow& chart = OpenChartWithF2();
    const std::vector<ChartMarker> markers = chart.Chart().Markers();
    // Clicking a point selects its row.
    QTest::mouseClick(&chart.Chart(), Qt::LeftButton, {}, ToQt(markers[1].at).toPoint());
    QCOMPARE(Table(chart).SelectedRows(), QList<int>{1});
    // Selecting a row rings its point on the chart, and only that one.
    const QPointF below(0, 7);  // on the ring, outside the disc
    QVERIFY(!IsSelectionOrange(PixelAt(chart, ToQt(markers[0].at) + below)));
    ClickRow(chart, 0);
    QCOMPARE(Table(chart).SelectedRows(), QList<int>{0});
    QVERIFY(IsSelectionOrange(PixelAt(chart, ToQt(markers[0].at) + below)));
    QVERIFY(!IsSelectionOrange(PixelAt(chart, ToQt(markers[1].at) + below)));
    // A click away from every point leaves the selection.
    QTest::mouseClick(&chart.Chart(), Qt::LeftButton, {},
                      ToQt(chart.Chart().Mapping().PlotRect().TopLeft()).toPoint() + QPoint(5, 5));
    QCOMPARE(Table(chart).SelectedRows(), QList<int>{0});
  }

  void deleteClearUndoAndRedoChangeTheList() {
    Compute(1, "30", "40");
    Compute(1, "10", "80");
    Compute(1, "23", "60");
    TChartWindow& chart = OpenChartWithF2();
    TStateTable& table = Table(chart);
    ClickRow(chart, 0);
    ClickRow(chart, 2, Qt::ControlModifier);
    QTest::keyClick(&table, Qt::Key_Delete);
    QCOMPARE(table.model()->rowCount(), 1);
    QCOMPARE(Cell(chart, 0, kDryBulbColumn), QString("10.00"));
    QCOMPARE(Cell(chart, 0, kNumberColumn), QString("1"));
    QCOMPARE(chart.Chart().Markers().size(), std::size_t{1});

    MainWindowHarness::Click(chart.StateList().ClearButton());
    QCOMPARE(table.model()->rowCount(), 0);
    QVERIFY(chart.Chart().Markers().empty());

    // Undo walks back through both steps, redo forward again; the keys work from the chart too.
    QTest::keyClick(&chart.Chart(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(table.model()->rowCount(), 1);
    QTest::keyClick(&table, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(table.model()->rowCount(), 3);
    QCOMPARE(Cell(chart, 0, kDryBulbColumn), QString("30.00"));
    QCOMPARE(Cell(chart, 2, kDryBulbColumn), QString("23.00"));
    QTest::keyClick(&table, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(table.model()->rowCount(), 1);
    QTest::keyClick(&chart.Chart(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(table.model()->rowCount(), 0);
    QVERIFY(errors_.empty());
  }

  void ctrlCCopiesTheSelectedRowsWithAHeader() {
    Compute(1, "30", "40");
    Compute(1, "10", "80");
    Compute(1, "23", "60");
    TChartWindow& chart = OpenChartWithF2();
    ClickRow(chart, 2);
    ClickRow(chart, 0, Qt::ControlModifier);
    QApplication::clipboard()->clear();
    QTest::keyClick(&Table(chart), Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    QCOMPARE(lines.size(), 4);  // header, two rows, and the empty rest after the last line break
    QCOMPARE(lines[0],
             "No.\t名称\tt (°C)\tφ (%)\td (g/kg)\th (kJ/kg)\tts (°C)\ttl (°C)\tv (m³/kg)\tB (kPa)");
    const QStringList first = lines[1].split('\t');
    const QStringList second = lines[2].split('\t');
    QCOMPARE(first.size(), 10);
    QCOMPARE(first.mid(0, 4), (QStringList{"1", "", "30.00", "40.00"}));
    QCOMPARE(second.mid(0, 4), (QStringList{"3", "", "23.00", "60.00"}));
    QCOMPARE(second[9], QString("101.325"));
    QCOMPARE(lines[3], QString());
  }

  void theListComesBackAfterARestartAndADamagedFileIsReportedOnce() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString settings = folder.filePath("nimbrel.conf");
    F().KeepStatesIn(folder.path(), settings);
    Compute(1, "23", "60");
    Compute(1, "30", "40");
    F().States().WaitUntilSaved();
    QVERIFY(QFile::exists(folder.filePath(kWorksheetFileName)));

    // A restart: a new worksheet from the same folder.
    F().KeepStatesIn(folder.path(), settings);
    TChartWindow& chart = OpenChartWithF2();
    QCOMPARE(Table(chart).model()->rowCount(), 2);
    QCOMPARE(Cell(chart, 1, kDryBulbColumn), QString("30.00"));
    QCOMPARE(chart.StateList().StatusLine()->text(), QString());

    // A damaged file: moved aside, the list starts empty and the status line says so.
    QFile damaged(folder.filePath(kWorksheetFileName));
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a worksheet\n");
    damaged.close();
    F().KeepStatesIn(folder.path(), settings);
    TChartWindow& fresh = OpenChartWithF2();
    QCOMPARE(Table(fresh).model()->rowCount(), 0);
    const QStringList aside =
        QDir(folder.path()).entryList({"worksheet-unreadable-*.txt"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    const QString movedTo = QDir::toNativeSeparators(folder.filePath(aside[0]));
    QCOMPARE(fresh.StateList().StatusLine()->text(),
             QString::fromUtf8(kWorksheetDamagedText).arg(movedTo));
    // Once: a closed and reopened window does not post it again.
    QVERIFY(F().States().TakeStatusMessage().isEmpty());
    QVERIFY(errors_.empty());
  }

  // Whether every cell and title of `chart`'s list fits its column whole, with the item view's
  // margins: none is cut to "-10...".
  static bool EveryValueFits(TChartWindow& chart, QString* cut) {
    TStateTable& table = Table(chart);
    const QFontMetrics metrics(table.font());
    const int margin =
        table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1;
    for (int column = 0; column < table.model()->columnCount(); ++column) {
      // The title in the header's own font and margins, as Qt sizes a section for it.
      if (table.horizontalHeader()->sectionSizeHint(column) > table.columnWidth(column)) {
        *cut = table.model()->headerData(column, Qt::Horizontal).toString();
        return false;
      }
      QStringList texts;
      for (int row = 0; row < table.model()->rowCount(); ++row) texts << Cell(chart, row, column);
      for (const QString& text : texts) {
        if (metrics.horizontalAdvance(text) + 2 * margin > table.columnWidth(column)) {
          *cut = QString("%1 in a column %2 wide").arg(text).arg(table.columnWidth(column));
          return false;
        }
      }
    }
    return true;
  }

  // Each column is as wide as its widest value, a minus sign included, for states added with the
  // list open and for a list read back at a restart; a column the user drags keeps the width
  // they chose as states come, and after a restart.
  void theColumnsFitTheirValuesAndKeepTheWidthsTheUserChose() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString settings = folder.filePath("nimbrel.conf");
    F().KeepStatesIn(folder.path(), settings);
    Compute(1, "28", "60");
    TChartWindow& chart = OpenChartWithF2();
    QString cut;
    QVERIFY2(EveryValueFits(chart, &cut), qPrintable(cut));
    for (int i = 0; i < 30; ++i) Compute(1, std::to_string(20 + i), "50");
    Compute(1, "-10.5", "80");
    Compute(1, "-38.25", "95");
    QCOMPARE(Table(chart).model()->rowCount(), 33);
    QVERIFY2(EveryValueFits(chart, &cut), qPrintable(cut));

    // The user drags the right edge of t's title 40 pixels to the right.
    QHeaderView* header = Table(chart).horizontalHeader();
    const int before = Table(chart).columnWidth(kDryBulbColumn);
    const int edge = header->sectionViewportPosition(kDryBulbColumn) + before - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 20, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 40, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
    const int chosen = Table(chart).columnWidth(kDryBulbColumn);
    QVERIFY2(chosen >= before + 35, qPrintable(QString("%1 → %2").arg(before).arg(chosen)));
    Compute(1, "-39.75", "95");
    QCOMPARE(Table(chart).columnWidth(kDryBulbColumn), chosen);
    F().States().WaitUntilSaved();

    // A restart: the list read back fits, and t keeps the width the user chose.
    F().KeepStatesIn(folder.path(), settings);
    TChartWindow& again = OpenChartWithF2();
    QCOMPARE(Table(again).model()->rowCount(), 34);
    QCOMPARE(Table(again).columnWidth(kDryBulbColumn), chosen);
    // Given back to the program, t fits its values again, read back with the list.
    Table(again).ColumnWidths()->SetChosenWidths({});
    QVERIFY(Table(again).columnWidth(kDryBulbColumn) < chosen);
    QVERIFY2(EveryValueFits(again, &cut), qPrintable(cut));
    QVERIFY(errors_.empty());
  }

  // The worksheet's file messages reach the user at start, in the main window's status bar,
  // whether or not the chart is ever opened; the bar's own hint stays as it is under it. Opened
  // later, the chart window's status line says the same.
  void aDamagedFileIsReportedInTheMainWindowAtStart() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile damaged(folder.filePath(kWorksheetFileName));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a worksheet\n");
    damaged.close();
    F().KeepStatesIn(folder.path(), QString());
    const QStringList aside =
        QDir(folder.path()).entryList({"worksheet-unreadable-*.txt"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    const QString message = "状态列表文件已损坏，无法读取。原文件已改名保留为 " +
                            QDir::toNativeSeparators(folder.filePath(aside[0])) +
                            "，状态列表从空开始。";
    QCOMPARE(F().StatusBar1->currentMessage(), message);
    QCOMPARE(F().StatusBar1->toolTip(), message);
    QCOMPARE(F().StatusBar1->SimpleText(), std::string("选择已知条件类型，然后输入相应参数"));
    TChartWindow& chart = OpenChartWithF2();
    QCOMPARE(chart.StateList().StatusLine()->text(), message);
    QVERIFY(errors_.empty());
  }

  void atStartTheWorksheetIsReadOnceTheWindowIsShown() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile damaged(folder.filePath(kWorksheetFileName));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a worksheet\n");
    damaged.close();
    const QString lock = folder.filePath(QString(kWorksheetFileName) + ".lock");
    TForm1 form;
    form.KeepStatesInOnceShown(folder.path(), QString());
    QCoreApplication::processEvents();
    // Nothing read, locked or moved before the window's first frame.
    QVERIFY(!QFile::exists(lock));
    QVERIFY(QFile::exists(damaged.fileName()));
    form.Show();
    // Right after it, with no one asking: the file is locked, moved aside and reported.
    QTRY_VERIFY(QFile::exists(lock));
    QVERIFY(!QFile::exists(damaged.fileName()));
    QVERIFY(form.StatusBar1->currentMessage().startsWith("状态列表文件已损坏，无法读取。"));
    QVERIFY(errors_.empty());
  }

  void aCalculationRightAtStartKeepsTheSavedStates() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
      Worksheet saved(folder.path());
      saved.AddComputed(testing::AirAt(20, 0.5), 101325);
      saved.AddComputed(testing::AirAt(30, 0.4), 101325);
    }
    F().KeepStatesInOnceShown(folder.path(), QString());
    // However soon the first calculation comes, the saved states come first.
    Compute(1, "23", "60");
    QCOMPARE(F().States().Count(), 3);
    QCOMPARE(F().States().States()[2].state.DryBulbTemp, 23.0);
    QCOMPARE(F().States().FilePath(), folder.filePath(kWorksheetFileName));
    QVERIFY(errors_.empty());
  }

  // The window lets go of a worksheet whose last save failed before the failure was said: it is
  // not said to a window that has already taken the next worksheet.
  void aWorksheetLetGoRightAfterAFailedSaveIsQuiet() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString notAFolder = folder.filePath("taken");
    QFile taken(notAFolder);
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    F().KeepStatesIn(notAFolder, QString());
    Compute(1, "30", "40");
    F().KeepStatesIn(folder.filePath("next"), QString());
    QCOMPARE(F().States().Count(), 0);
    QCoreApplication::processEvents();
    QVERIFY(errors_.empty());
  }

  void aFolderThatCannotBeWrittenIsReportedOnceAndTheListStillWorks() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A file where the folder should be: nothing can be saved inside it, even for root.
    const QString notAFolder = folder.filePath("taken");
    QFile taken(notAFolder);
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    F().KeepStatesIn(notAFolder, QString());
    Compute(1, "30", "40");
    const QString expected =
        QString::fromUtf8(kWorksheetNotSavedText).arg(QDir::toNativeSeparators(notAFolder));
    // The file is written by a thread of its own, whose failure arrives as an event.
    QTRY_COMPARE(F().StatusBar1->currentMessage(), expected);
    TChartWindow& chart = OpenChartWithF2();
    QCOMPARE(chart.StateList().StatusLine()->text(), expected);
    // Later changes fail to save too, but say nothing more; the list goes on in memory.
    chart.StateList().ShowMessage(QString());
    Compute(1, "23", "60");
    QCOMPARE(F().ChartWindow()->StateList().StatusLine()->text(), QString());
    QCOMPARE(Table(chart).model()->rowCount(), 2);
    QVERIFY(errors_.empty());
  }

  void exportWritesTheListAndThePictureAndImportReadsTheListBack() {
    Compute(1, "30", "40");
    Compute(1, "23", "60");
    TChartWindow& chart = OpenChartWithF2();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString chosen;
    chart.ChooseFile = [&chosen](bool, const QString&, const QString&) {
      return FileChoice{chosen, {}};
    };
    QLabel& status = *chart.StateList().StatusLine();

    // The list as CSV: a byte-order mark, then the titles with their units.
    chosen = folder.filePath("design.csv");
    MainWindowHarness::Click(chart.StateList().ExportButton());
    QCOMPARE(status.text(), "已导出到 " + QDir::toNativeSeparators(chosen) + "。");
    QFile csv(chosen);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.contains("t (°C)"));

    // The picture: the chart's view, the newest state drawn red.
    chosen = folder.filePath("design.png");
    MainWindowHarness::Click(chart.StateList().ExportButton());
    QImage png(chosen);
    QVERIFY(!png.isNull());
    QCOMPARE(png.width(),
             static_cast<int>(std::lround(chart.Chart().width() * png.devicePixelRatio())));
    // The picture starts at the view's corner: the buttons above the chart are not in it.
    const QPoint newest = (ToQt(chart.Chart().Markers()[1].at) * png.devicePixelRatio()).toPoint();
    const QColor red = png.pixelColor(newest);
    QVERIFY(red.red() > 180 && red.green() < 90 && red.blue() < 90);

    // The page: a PDF whose page is wider than high (A4 landscape: 842 × 595 points).
    chosen = folder.filePath("design.pdf");
    MainWindowHarness::Click(chart.StateList().ExportButton());
    QFile pdf(chosen);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray page = pdf.readAll();
    QVERIFY(page.startsWith("%PDF-"));
    QVERIFY2(page.contains("/MediaBox [0 0 841") || page.contains("/MediaBox [0 0 842"),
             page.left(2000).constData());

    // Another suffix is refused and writes nothing.
    chosen = folder.filePath("design.txt");
    MainWindowHarness::Click(chart.StateList().ExportButton());
    QCOMPARE(status.text(), QString::fromUtf8(kExportSuffixText));
    QVERIFY(!QFile::exists(chosen));

    // Import: the exported rows come back after 清空, as one more step.
    MainWindowHarness::Click(chart.StateList().ClearButton());
    chosen = folder.filePath("design.csv");
    MainWindowHarness::Click(chart.StateList().ImportButton());
    QCOMPARE(status.text(), QString("已导入 2 个状态。"));
    QCOMPARE(Table(chart).model()->rowCount(), 2);
    QCOMPARE(Cell(chart, 1, kDryBulbColumn), QString("23.00"));

    // A bad row is skipped and named by its line number; the good one is added.
    QByteArray bad = bytes;
    const int secondRow = static_cast<int>(bad.indexOf('\n', bad.indexOf('\n') + 1)) + 1;
    bad.insert(secondRow, "3,x,1,2\r\n");
    QFile badFile(folder.filePath("bad.csv"));
    QVERIFY(badFile.open(QIODevice::WriteOnly));
    badFile.write(bad);
    badFile.close();
    chosen = badFile.fileName();
    MainWindowHarness::Click(chart.StateList().ImportButton());
    QVERIFY2(status.text().startsWith("已导入 2 个状态，跳过 1 行：第 3 行"),
             qPrintable(status.text()));
    QCOMPARE(Table(chart).model()->rowCount(), 4);

    // A cancelled dialog changes nothing.
    chosen.clear();
    MainWindowHarness::Click(chart.StateList().ImportButton());
    QCOMPARE(Table(chart).model()->rowCount(), 4);
    QVERIFY(errors_.empty());
  }

  void theChartWindowRemembersItsGeometry() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString settings = folder.filePath("nimbrel.conf");
    F().KeepStatesIn(folder.path(), settings);
    TChartWindow& chart = OpenChartWithF2();
    chart.resize(900, 610);
    auto* sides = chart.findChild<QSplitter*>("ChartSplitter");
    auto* list = chart.findChild<QSplitter*>("ListSplitter");
    QVERIFY(sides != nullptr && list != nullptr);
    sides->setSizes({500, 395});
    list->setSizes({410, 200});
    QApplication::processEvents();
    const QList<int> sidesSizes = sides->sizes();
    const QList<int> listSizes = list->sizes();
    chart.close();
    QVERIFY(QFile::exists(settings));

    F().KeepStatesIn(folder.path(), settings);
    TChartWindow& again = OpenChartWithF2();
    QCOMPARE(again.size(), QSize(900, 610));
    QCOMPARE(again.findChild<QSplitter*>("ChartSplitter")->sizes(), sidesSizes);
    QCOMPARE(again.findChild<QSplitter*>("ListSplitter")->sizes(), listSizes);
    QCOMPARE(again.Chart().width(), sidesSizes[0]);
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::StateListTest)
#include "state_list_test.moc"
