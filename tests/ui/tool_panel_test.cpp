// SPDX-License-Identifier: MIT
// The chart window's tool panel driven through real clicks and keys, offscreen: a summer
// design worked through it (outdoor W, room N, the mix C, the machine dew point L, the supply
// state O, the supply air flow and the coil's load), each result one undo step and saved with the
// worksheet; its refusals, which change nothing; and the lines the chart draws for each step. The
// numbers themselves are checked against an independent calculation in the process library's
// suite; here the panel must pass the user's values to it and put the results where they belong.
// Every folder is a temporary one.

#include "ui/worksheet/tool_panel.hpp"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "calc/number_text.hpp"
#include "chart/reach.hpp"
#include "chart_window_fixture.hpp"
#include "faults/errors.hpp"
#include "process/process.hpp"
#include "tests/worksheet/worksheet_test_support.hpp"
#include "toolkit_test_support.hpp"
#include "ui/chart/chart_view.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/worksheet/message_line.hpp"
#include "ui/worksheet/mix_tab.hpp"
#include "ui/worksheet/process_tab.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/supply_tab.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/design_groups.hpp"
#include "worksheet/links.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

using testing::AirAt;
using testing::Child;
using testing::Click;
using testing::Describe;
using testing::Type;

class ToolPanelTest : public testing::ChartWindowFixture {
  Q_OBJECT

 private:
  static constexpr double kPa = 101325;

  TToolPanel& Panel() { return chart_->ToolPanel(); }
  TStateTable& Table() { return *chart_->StateList().Table(); }

  // The design's first two states, computed in the main window in the program and named here.
  void AddRoomAndOutdoor() {
    worksheet_->AddComputed(AirAt(34, 0.6), kPa);
    worksheet_->AddComputed(AirAt(26, 0.55), kPa);
    worksheet_->Rename(0, "W");
    worksheet_->Rename(1, "N");
  }

  void ShowTab(const QString& title) {
    QTabBar* bar = Panel().Tabs()->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
      if (bar->tabText(i) == title) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QCOMPARE(Panel().Tabs()->currentIndex(), i);
        return;
      }
    }
    QFAIL(qPrintable("no tab " + title));
  }

  // Replaces a field's text by typing, as a user does: click, select all, type.
  void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(Table().viewport(), Qt::LeftButton, modifiers,
                      Table().visualRect(Table().model()->index(row, 2)).center());
  }

  const WorksheetState& Row(int row) const {
    return worksheet_->States()[static_cast<std::size_t>(row)];
  }

  static std::size_t CountLinks(const std::vector<ChartLink>& links, ChartLinkKind kind,
                                std::size_t to) {
    return static_cast<std::size_t>(
        std::count_if(links.begin(), links.end(),
                      [&](const ChartLink& l) { return l.kind == kind && l.to == to; }));
  }

 private slots:
  void init() { QVERIFY(OpenChartWindow(600)); }
  void cleanup() { CloseChartWindow(); }

 private:
  // The pixels of `window`'s chart, painted now.
  static QImage ChartPixels(TChartWindow& window) {
    QApplication::processEvents();
    return window.Chart().grab().toImage();
  }
  // Where the chart's view is in the window, in window pixels.
  QRectF ChartPlace() const {
    const TChartView& view = chart_->Chart();
    return {QPointF(view.mapTo(chart_.get(), QPoint())), QSizeF(view.size())};
  }

  // How many pixels of the chart differ between this window and one that draws the same list
  // afresh, at the same size and the same part of the chart.
  int PixelsUnlikeAFreshWindow() {
    TChartWindow fresh(*worksheet_, pressurePa_);
    fresh.resize(chart_->size());
    fresh.Chart().SetView(chart_->Chart().View());
    fresh.Show();
    if (!QTest::qWaitForWindowExposed(&fresh)) return -1;
    const QImage a = ChartPixels(*chart_);
    const QImage b = ChartPixels(fresh);
    if (a.size() != b.size()) return -1;
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
    }
    return differ;
  }

 private slots:
  // The window adds a grown list's new lines to its picture instead of drawing every line again,
  // and draws it all again for any other change. Either way it must show what a window drawing the
  // list afresh shows: a line left behind by a removed state, or a new one not drawn, differs by
  // hundreds of pixels. Lines added later cross the earlier ones in another order, so a few
  // pixels where lines cross may differ after growth; after a removal nothing may.
  void thePictureFollowsTheListAsAFreshOneWould() {
    const double spread[][2] = {{34, 0.5}, {5, 0.9}, {30, 0.2}, {12, 0.4}, {40, 0.3}, {18, 0.95}};
    for (const auto& s : spread) {
      worksheet_->AddComputed(AirAt(s[0], s[1]), kPa);
      ChartPixels(*chart_);  // each state painted as it comes
    }
    const int afterGrowth = PixelsUnlikeAFreshWindow();
    QVERIFY2(afterGrowth >= 0 && afterGrowth < 40, qPrintable(QString::number(afterGrowth)));
    // Taking the newest state back, and bringing it again, swaps in the picture kept from before
    // it: still what a fresh window shows.
    worksheet_->UndoStack().undo();
    const int afterUndo = PixelsUnlikeAFreshWindow();
    QVERIFY2(afterUndo >= 0 && afterUndo < 40, qPrintable(QString::number(afterUndo)));
    worksheet_->UndoStack().redo();
    const int afterRedo = PixelsUnlikeAFreshWindow();
    QVERIFY2(afterRedo >= 0 && afterRedo < 40, qPrintable(QString::number(afterRedo)));
    worksheet_->UndoStack().undo();
    worksheet_->UndoStack().undo();
    QCOMPARE(PixelsUnlikeAFreshWindow(), 0);
    worksheet_->Remove({0});
    QCOMPARE(PixelsUnlikeAFreshWindow(), 0);
    // A mix adds two dashed lines to the grown picture.
    worksheet_->AddDerived(MixByFreshAirFraction(Row(0).state, Row(2).state, 0.3, kPa), kPa,
                           MixedOrigin{Row(0).id, Row(2).id, MixBasis::DryAirMass, 0.3, 0.7}, "C");
    const int afterMix = PixelsUnlikeAFreshWindow();
    QVERIFY2(afterMix >= 0 && afterMix < 40, qPrintable(QString::number(afterMix)));
  }

  // 混合 by fresh-air fraction: the pickers start at the states named W and N, the mixed state is
  // the library's mix of exactly those two at the typed fraction, named C, joined to its parents
  // by dashed lines, one undo step, and saved.
  void mixingAddsTheMixedStateAsOneSavedStep() {
    AddRoomAndOutdoor();
    ShowTab("混合");
    QCOMPARE(Child<QComboBox>(Panel(), "MixStateA")->currentText().section(" · ", 0, 0),
             QString("W"));
    QCOMPARE(Child<QComboBox>(Panel(), "MixStateB")->currentText().section(" · ", 0, 0),
             QString("N"));
    Type(Child<QLineEdit>(Panel(), "MixFraction"), "30");
    const int steps = worksheet_->UndoStack().count();
    Click(Child<QPushButton>(Panel(), "MixButton"));

    QCOMPARE(worksheet_->Count(), 3);
    QCOMPARE(worksheet_->UndoStack().count(), steps + 1);
    QCOMPARE(Child<QLabel>(Panel(), "MixResult")->text(), QString("已添加状态 3 C。"));
    const MoistAirState expected = MixByFreshAirFraction(AirAt(34, 0.6), AirAt(26, 0.55), 0.3, kPa);
    QVERIFY(nimbrel::SameBits(Row(2).state, expected));
    QCOMPARE(Row(2).name, QString("C"));
    const auto* origin = std::get_if<MixedOrigin>(&Row(2).origin);
    QVERIFY(origin != nullptr);
    QCOMPARE(origin->parentA, Row(0).id);
    QCOMPARE(origin->parentB, Row(1).id);
    QCOMPARE(origin->amountA, 0.3);
    // Dashed lines to both parents and no process line from the state before it.
    const std::vector<ChartLink> links = chart_->Chart().Links();
    QCOMPARE(CountLinks(links, ChartLinkKind::MixParent, 2), std::size_t{2});
    QCOMPARE(CountLinks(links, ChartLinkKind::Process, 2), std::size_t{0});
    QCOMPARE(Restored(), Describe(*worksheet_));

    // Ctrl+Z in the window takes the mix back, Ctrl+Shift+Z brings it again; each saved.
    const QString withMix = Describe(*worksheet_);
    QTest::keyClick(chart_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(worksheet_->Count(), 2);
    QCOMPARE(Restored(), Describe(*worksheet_));
    QTest::keyClick(chart_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Describe(*worksheet_), withMix);
    QCOMPARE(Restored(), withMix);
  }

  // A picker starts at the state its step usually starts from, by name, and follows the list; one
  // the user set keeps that state while it is in the list, wherever it moves, and goes back to
  // following the list when it is removed.
  void aPickerKeepsTheStateTheUserPicked() {
    AddRoomAndOutdoor();
    ShowTab("混合");
    QComboBox* b = Child<QComboBox>(Panel(), "MixStateB");
    QCOMPARE(b->currentText().section(" · ", 0, 0), QString("N"));
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(b, Qt::Key_Up);
    QCOMPARE(b->currentText().section(" · ", 0, 0), QString("W"));
    worksheet_->AddComputed(AirAt(20, 0.5), kPa);
    worksheet_->Rename(2, "N");  // a newer N would be the default
    QCOMPARE(b->currentText().section(" · ", 0, 0), QString("W"));
    worksheet_->Remove({1});  // the old N goes: W keeps its place in the picker
    QCOMPARE(b->currentText().section(" · ", 0, 0), QString("W"));
    worksheet_->Rename(0, "W0");
    QCOMPARE(b->currentText().section(" · ", 0, 0), QString("W0"));
    worksheet_->Remove({0});  // the picked state goes: back to the last state named N
    QCOMPARE(b->currentText().section(" · ", 0, 0), QString("N"));
    QCOMPARE(Child<QComboBox>(Panel(), "MixStateA")->currentText().section(" · ", 0, 0),
             QString("N"));
  }

  void mixingByVolumeFlowsTakesEachAtItsOwnSpecificVolume() {
    AddRoomAndOutdoor();
    ShowTab("混合");
    Click(Child<QRadioButton>(Panel(), "MixByVolume"));
    Type(Child<QLineEdit>(Panel(), "MixVolumeA"), "3000");
    Type(Child<QLineEdit>(Panel(), "MixVolumeB"), "12000");
    Type(Child<QLineEdit>(Panel(), "MixName"), "C2");
    Click(Child<QPushButton>(Panel(), "MixButton"));
    QCOMPARE(worksheet_->Count(), 3);
    const MoistAirState expected =
        MixByVolumeFlows(AirAt(34, 0.6), 3000, AirAt(26, 0.55), 12000, kPa);
    QVERIFY(nimbrel::SameBits(Row(2).state, expected));
    QCOMPARE(Row(2).name, QString("C2"));
    const auto* origin = std::get_if<MixedOrigin>(&Row(2).origin);
    QVERIFY(origin != nullptr && origin->basis == MixBasis::VolumeFlow);
    QCOMPARE(origin->amountB, 12000.0);
  }

  // The percent fields read as the main window reads a relative humidity: 1 and below is a
  // fraction, above 1 a percentage. "0.2" and "20" mix the same 20 % of fresh air, "0.9" and "90"
  // find the same state on the ε line; the fields' tooltips say so.
  void thePercentFieldsTakeAFractionOrAPercentage_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("fraction");
    QTest::newRow("a fraction") << "0.2" << 0.2;
    QTest::newRow("a percentage") << "20" << 0.2;
    QTest::newRow("1.5 is a percentage") << "1.5" << 0.015;
  }
  void thePercentFieldsTakeAFractionOrAPercentage() {
    QFETCH(QString, typed);
    QFETCH(double, fraction);
    AddRoomAndOutdoor();
    const QString rule = "1 及以下按小数读（0.2 即 20 %），大于 1 按百分数读（20 即 20 %）";
    ShowTab("混合");
    QCOMPARE(Child<QLineEdit>(Panel(), "MixFraction")->toolTip(), "新风比：" + rule);
    QCOMPARE(Child<QRadioButton>(Panel(), "MixByFraction")->text(), QString("按新风比"));
    Type(Child<QLineEdit>(Panel(), "MixFraction"), typed);
    Click(Child<QPushButton>(Panel(), "MixButton"));
    QCOMPARE(Child<QLabel>(Panel(), "MixResult")->text(), QString("已添加状态 3 C。"));
    QCOMPARE(std::get<MixedOrigin>(Row(2).origin).amountA, fraction);
    QVERIFY(nimbrel::SameBits(
        Row(2).state, MixByFreshAirFraction(AirAt(34, 0.6), AirAt(26, 0.55), fraction, kPa)));

    ShowTab("热湿比线");
    QCOMPARE(Child<QLineEdit>(Panel(), "LineHumidity")->toolTip(), "目标相对湿度 φ：" + rule);
    QCOMPARE(Child<QRadioButton>(Panel(), "LineToHumidity")->text(), QString("到相对湿度 φ"));
    Type(Child<QLineEdit>(Panel(), "LineEpsilon"), "10000");
    Type(Child<QLineEdit>(Panel(), "LineHumidity"),
         QString(typed).replace("20", "90").replace("0.2", "0.9"));
    Click(Child<QPushButton>(Panel(), "LineButton"));
    if (fraction == 0.015) {
      // 1.5 % lies beyond the chart's frame on this line: refused, not read as 150 %.
      QCOMPARE(Child<QLabel>(Panel(), "LineResult")->text(),
               QString(kLineMissesRelativeHumidityText));
      return;
    }
    QCOMPARE(Child<QLabel>(Panel(), "LineResult")->text(), QString("已添加状态 4 L。"));
    QCOMPARE(std::get<EpsilonLineOrigin>(Row(3).origin).targetValue, 0.9);
  }

  // Two rows chosen one after the other give the process from the first chosen to the second,
  // wherever they stand in the list; the chart draws it the same way round.
  void theProcessRunsInTheOrderTheRowsWereChosen() {
    AddRoomAndOutdoor();
    worksheet_->AddComputed(AirAt(14, 0.95), kPa);
    worksheet_->Rename(2, "O");
    ShowTab("过程");
    ClickRow(2);
    ClickRow(1, Qt::ControlModifier);
    QCOMPARE(Child<QLabel>(Panel(), "ProcessHeading")->text(),
             QString("过程 O · 14.0 °C 95 % → N · 26.0 °C 55 %"));
    const QString figures = Child<QLabel>(Panel(), "ProcessFigures")->text();
    QVERIFY2(figures.contains(QStringLiteral("Δt = 12.00 ℃")), qPrintable(figures));
    std::vector<ChartLink> links = chart_->Chart().Links();
    QVERIFY(!links.empty() && links.front().kind == ChartLinkKind::Chosen);
    QCOMPARE(links.front().from, std::size_t{2});
    QCOMPARE(links.front().to, std::size_t{1});
    // Choosing again starts a new pair, in its own order; a row let go and chosen again comes
    // last.
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    QCOMPARE(Child<QLabel>(Panel(), "ProcessHeading")->text(),
             QString("过程 W · 34.0 °C 60 % → N · 26.0 °C 55 %"));
    ClickRow(0, Qt::ControlModifier);
    ClickRow(0, Qt::ControlModifier);
    QCOMPARE(Child<QLabel>(Panel(), "ProcessHeading")->text(),
             QString("过程 N · 26.0 °C 55 % → W · 34.0 °C 60 %"));
    links = chart_->Chart().Links();
    QCOMPARE(links.front().from, std::size_t{1});
    QCOMPARE(links.front().to, std::size_t{0});
  }

 private:
  // Where `widget` sits in the window, and how large it is.
  QRect PlaceOf(QWidget* widget) const {
    return {widget->mapTo(chart_.get(), QPoint()), widget->size()};
  }

 private slots:
  // A status message three lines long, and a process chosen or not, move nothing: the status line
  // keeps its height, shows as much as fits ending in "…", and gives the whole message in its
  // tooltip; the buttons above it and the air flow's field stay where they were.
  void theLayoutStaysPutWhateverTheMessages() {
    AddRoomAndOutdoor();
    ShowTab("过程");
    QApplication::processEvents();
    QWidget* fixed[] = {chart_->StateList().ClearButton(), chart_->StateList().ExportButton(),
                        chart_->StateList().ImportButton(),
                        Child<QLineEdit>(Panel(), "AirFlowEdit"),
                        Child<QComboBox>(Panel(), "AirFlowUnit")};
    std::vector<QRect> before;
    for (QWidget* w : fixed) before.push_back(PlaceOf(w));
    QLabel* status = chart_->StateList().StatusLine();
    const QRect statusBefore = PlaceOf(status);

    // An import that skips many rows says so at length.
    QTemporaryDir exports;
    QVERIFY(exports.isValid());
    const QString csv = exports.filePath("design.csv");
    QCOMPARE(chart_->ExportTo(csv), "已导出到 " + QDir::toNativeSeparators(csv) + "。");
    QFile file(csv);
    QVERIFY(file.open(QIODevice::Append));
    for (int i = 0; i < 12; ++i) file.write("9,x,1,2\r\n");
    file.close();
    chart_->ChooseFile = [csv](bool, const QString&, const QString&) {
      return FileChoice{csv, {}};
    };
    Click(chart_->StateList().ImportButton());
    QString skipped;
    // The first five are named, the rest counted.
    for (int line = 4; line <= 8; ++line) {
      skipped += QStringLiteral("%1第 %2 行的列数与标题行不同").arg(line > 4 ? "；" : "").arg(line);
    }
    const QString message = "已导入 2 个状态，跳过 12 行：" + skipped + "；……其余 7 行从略。";
    QCOMPARE(status->text(), message);
    QApplication::processEvents();
    QCOMPARE(PlaceOf(status), statusBefore);
    auto* line = dynamic_cast<TMessageLine*>(status);
    QVERIFY(line != nullptr);
    QVERIFY(line->Elided());
    const QStringList shown = line->ShownLines();
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown[1].endsWith(u'…'), qPrintable(shown[1]));
    QVERIFY(message.startsWith(shown[0]));
    QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), status->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(status, &tip);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), message);
    QToolTip::hideText();

    // A message of 50 million characters is laid out only as far as the two lines show it.
    const QString huge = QStringLiteral("第 1 行的列数与标题行不同；").repeated(50'000'000 / 14);
    QElapsedTimer clock;
    clock.start();
    line->setText(huge);
    const QStringList hugeShown = line->ShownLines();
    line->repaint();
    const qint64 ms = clock.elapsed();
    QCOMPARE(hugeShown.size(), 2);
    QVERIFY(huge.startsWith(hugeShown[0]));
    QVERIFY2(hugeShown[1].endsWith(u'…'), qPrintable(hugeShown[1]));
    QVERIFY(line->Elided());
    QVERIFY2(ms < 5000, qPrintable(QString::number(ms) + " ms"));
    QCOMPARE(line->text().size(), huge.size());  // the whole message is still the text

    // Two rows chosen: the process's heading and figures fill the tab below the air flow.
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    QCOMPARE(Child<QLabel>(Panel(), "ProcessHeading")->text(),
             QString("过程 W · 34.0 °C 60 % → N · 26.0 °C 55 %"));
    QApplication::processEvents();
    for (std::size_t i = 0; i < std::size(fixed); ++i) {
      QVERIFY2(PlaceOf(fixed[i]) == before[i], fixed[i]->objectName().toUtf8().constData());
    }
  }

  // The chart and the list, and the list and the panel, are divided by splitters the user drags;
  // the chart takes the place it is given.
  void theSplittersDivideTheWindow() {
    AddRoomAndOutdoor();
    auto* sides = chart_->findChild<QSplitter*>("ChartSplitter");
    auto* list = chart_->findChild<QSplitter*>("ListSplitter");
    QVERIFY(sides != nullptr && list != nullptr);
    const QRectF area = ChartPlace();
    QCOMPARE(area.left(), 0.0);
    QCOMPARE(area.width(), 720.0);
    QCOMPARE(area.bottom(), 600.0);
    const QRectF plot = ToQt(chart_->Chart().Mapping().PlotRect());
    const int listWidth = chart_->StateList().width();
    const int panelHeight = Panel().height();

    // A drag on a splitter's handle: press, two moves with the button held, release, each sent
    // to the handle (which moves under the pointer) at the screen point the pointer is at.
    const auto drag = [](QSplitterHandle* handle, QPoint by) {
      const QPoint from = handle->mapToGlobal(handle->rect().center());
      QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromGlobal(from));
      for (const QPoint to : {from + by / 2, from + by}) {
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(to), to, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
      }
      QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(from + by));
    };
    // Far enough that the chart, which its height limits here, becomes narrower.
    drag(sides->handle(1), QPoint(-250, 0));
    QCOMPARE(ChartPlace(), QRectF(0, area.top(), 470, area.height()));
    QCOMPARE(chart_->StateList().width(), listWidth + 250);
    QVERIFY(ToQt(chart_->Chart().Mapping().PlotRect()).width() < plot.width());
    QCOMPARE(ChartPixels(*chart_).size(),
             QSize(470, static_cast<int>(area.height())) * chart_->devicePixelRatio());

    drag(list->handle(1), QPoint(0, -50));
    QCOMPARE(Panel().height(), panelHeight + 50);
  }

 private:
  // The design's W, N and the supply state O.
  void AddDesignStates() {
    AddRoomAndOutdoor();
    worksheet_->AddComputed(AirAt(14, 0.95), kPa);
    worksheet_->Rename(2, "O");
  }

  // The first line of the loads: the mass flow they are worked out for.
  QString FlowLine() { return Child<QLabel>(Panel(), "ProcessLoads")->text().section(u'\n', 0, 0); }

 private slots:
  // An air flow typed in m³/h is converted once, at the state shown beside the field (the supply
  // state O by default), into the one mass flow every process uses. Switching the unit shows the
  // same flow in the other unit; picking another state converts the figure shown at that state.
  void theAirFlowIsOneMassFlowConvertedAtTheStateBesideIt() {
    AddDesignStates();
    ShowTab("过程");
    QCOMPARE(Child<QComboBox>(Panel(), "AirFlowUnit")->currentText(), QString("m³/h"));
    QCOMPARE(Child<QComboBox>(Panel(), "AirFlowState")->currentText().section(" · ", 0, 0),
             QString("O"));
    Type(Child<QLineEdit>(Panel(), "AirFlowEdit"), "5000");
    QTest::keyClick(Child<QLineEdit>(Panel(), "AirFlowEdit"), Qt::Key_Return);
    const double g = *worksheet_->Settings().airFlow;
    const double atO = 5000 / (3600 * Row(2).state.SpecVolume);
    QVERIFY2(std::fabs(g - atO) < 1e-15 * atO, qPrintable(QString::number(g, 'g', 17)));
    QCOMPARE(Child<QLineEdit>(Panel(), "AirFlowEdit")->text(), QString("5000"));
    const QString flowLine = QStringLiteral("G = %1 kg/s").arg(QString::number(g, 'f', 4));
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    QCOMPARE(FlowLine(), flowLine);
    ClickRow(1);
    ClickRow(2, Qt::ControlModifier);
    QCOMPARE(FlowLine(), flowLine);

    // kg/s and back: the figure converted, the flow with every bit, one step each.
    const int steps = worksheet_->UndoStack().count();
    QTest::keyClick(Child<QComboBox>(Panel(), "AirFlowUnit"), Qt::Key_Down);
    QCOMPARE(Child<QComboBox>(Panel(), "AirFlowUnit")->currentText(), QString("kg/s"));
    // A computed flow, shown as the result line writes kg/s, to four decimals.
    QCOMPARE(Child<QLineEdit>(Panel(), "AirFlowEdit")->text(), QString::number(g, 'f', 4));
    QCOMPARE(*worksheet_->Settings().airFlow, g);
    QCOMPARE(worksheet_->UndoStack().count(), steps + 1);
    QTest::keyClick(Child<QComboBox>(Panel(), "AirFlowUnit"), Qt::Key_Up);
    QCOMPARE(Child<QLineEdit>(Panel(), "AirFlowEdit")->text(), QString("5000"));
    QCOMPARE(*worksheet_->Settings().airFlow, g);

    // 5000 m³/h at the room state N instead: N, warmer, has the larger specific volume, so the
    // same volume is less air.
    QTest::keyClick(Child<QComboBox>(Panel(), "AirFlowState"), Qt::Key_Up);
    QCOMPARE(Child<QComboBox>(Panel(), "AirFlowState")->currentText().section(" · ", 0, 0),
             QString("N"));
    const double atN = 5000 / (3600 * Row(1).state.SpecVolume);
    QVERIFY(std::fabs(*worksheet_->Settings().airFlow - atN) < 1e-15 * atN);
    QVERIFY(atN < g);
    QCOMPARE(Child<QLineEdit>(Panel(), "AirFlowEdit")->text(), QString("5000"));
    QCOMPARE(Restored(), Describe(*worksheet_));
    QTest::keyClick(chart_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(*worksheet_->Settings().airFlow, g);
    QCOMPARE(Child<QComboBox>(Panel(), "AirFlowState")->currentText().section(" · ", 0, 0),
             QString("O"));

    // With a flow in kg/s, switching to m³/h shows it at the state beside the field.
    QTest::keyClick(Child<QComboBox>(Panel(), "AirFlowUnit"), Qt::Key_Down);
    Type(Child<QLineEdit>(Panel(), "AirFlowEdit"), "2");
    QTest::keyClick(Child<QLineEdit>(Panel(), "AirFlowEdit"), Qt::Key_Return);
    QCOMPARE(*worksheet_->Settings().airFlow, 2.0);
    QTest::keyClick(Child<QComboBox>(Panel(), "AirFlowUnit"), Qt::Key_Up);
    // Converted, the volume is a computed figure, shown whole as the result lines write m³/h.
    QCOMPARE(Child<QLineEdit>(Panel(), "AirFlowEdit")->text(),
             QString::number(2 * 3600 * Row(2).state.SpecVolume, 'f', 0));
    QCOMPARE(*worksheet_->Settings().airFlow, 2.0);
  }

  // A window opened on a document whose air flow was typed in m³/h at its supply state shows the
  // same figure at that state from the first frame, not the flow converted at the first row.
  void aNewWindowShowsTheAirFlowAtItsOwnState() {
    AddDesignStates();
    ShowTab("过程");
    Type(Child<QLineEdit>(Panel(), "AirFlowEdit"), "5000");
    QTest::keyClick(Child<QLineEdit>(Panel(), "AirFlowEdit"), Qt::Key_Return);
    QCOMPARE(Child<QComboBox>(Panel(), "AirFlowState")->currentText().section(" · ", 0, 0),
             QString("O"));
    chart_ = std::make_unique<TChartWindow>(*worksheet_, pressurePa_);
    QCOMPARE(Child<QComboBox>(Panel(), "AirFlowState")->currentText().section(" · ", 0, 0),
             QString("O"));
    QCOMPARE(Child<QLineEdit>(Panel(), "AirFlowEdit")->text(), QString("5000"));
  }

  // A volume flow saved by an older version, which converted it at each process's own first
  // state, is kept as a volume and not used until the user confirms the state to convert it at.
  void anAirFlowFromAnOlderFileWaitsForItsState() {
    AddDesignStates();
    WorksheetSettings older;
    older.unconvertedM3PerH = 5000;
    worksheet_->SetSettings(older);
    chart_.reset();
    worksheet_.reset();  // a restart: the file's lock is let go first
    worksheet_ = std::make_unique<Worksheet>(folder_->path());
    QVERIFY(worksheet_->Settings() == older);
    chart_ = std::make_unique<TChartWindow>(*worksheet_, pressurePa_);
    chart_->resize(1150, 600);
    chart_->Show();
    QVERIFY(QTest::qWaitForWindowExposed(chart_.get()));

    ShowTab("过程");
    QCOMPARE(Child<QLineEdit>(Panel(), "AirFlowEdit")->text(), QString("5000"));
    QCOMPARE(Child<QComboBox>(Panel(), "AirFlowUnit")->currentText(), QString("m³/h"));
    ClickRow(1);
    ClickRow(2, Qt::ControlModifier);
    QCOMPARE(Child<QLabel>(Panel(), "ProcessLoads")->text(),
             QString("风量 5000 m³/h 取自旧版本的文件，尚未换算为质量流量：请选好按哪个状态的比容"
                     "换算，再在风量框中按回车。"));
    QTest::mouseClick(Child<QLineEdit>(Panel(), "AirFlowEdit"), Qt::LeftButton);
    QTest::keyClick(Child<QLineEdit>(Panel(), "AirFlowEdit"), Qt::Key_Return);
    const double atO = 5000 / (3600 * Row(2).state.SpecVolume);
    QVERIFY(std::fabs(*worksheet_->Settings().airFlow - atO) < 1e-15 * atO);
    QVERIFY(!worksheet_->Settings().unconvertedM3PerH.has_value());
    QCOMPARE(FlowLine(), QStringLiteral("G = %1 kg/s").arg(QString::number(atO, 'f', 4)));
    QCOMPARE(Restored(), Describe(*worksheet_));
  }

  // A room load typed but not yet used stays in its field while the worksheet's air flow changes,
  // and when that change is taken back.
  void aTypedRoomLoadSurvivesAChangeOfTheAirFlow() {
    AddRoomAndOutdoor();
    ShowTab("送风量");
    Type(Child<QLineEdit>(Panel(), "RoomLoad"), "25");
    ShowTab("过程");
    Type(Child<QLineEdit>(Panel(), "AirFlowEdit"), "3600");
    QTest::keyClick(Child<QLineEdit>(Panel(), "AirFlowEdit"), Qt::Key_Return);
    QVERIFY(worksheet_->Settings().airFlow.has_value());
    QCOMPARE(Child<QLineEdit>(Panel(), "RoomLoad")->text(), QString("25"));
    QTest::keyClick(chart_.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!worksheet_->Settings().airFlow.has_value());
    QCOMPARE(Child<QLineEdit>(Panel(), "AirFlowEdit")->text(), QString());
    QCOMPARE(Child<QLineEdit>(Panel(), "RoomLoad")->text(), QString("25"));
  }

  // One rule for a fresh-air fraction wherever it is typed (混合, 系统设计, the mix's editor):
  // 0 < x <= 1, 1 and below a fraction, above 1 a percentage; all fresh air is a mix that is W.
  void oneRuleForFreshAirFractions_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("fraction");  // 0: refused
    QTest::newRow("all fresh air as a fraction") << "1" << 1.0;
    QTest::newRow("all fresh air as a percentage") << "100" << 1.0;
    QTest::newRow("half") << "0.5" << 0.5;
    QTest::newRow("none") << "0" << 0.0;
    QTest::newRow("more than all") << "150" << 0.0;
    QTest::newRow("less than none") << "-20" << 0.0;
  }
  void oneRuleForFreshAirFractions() {
    QFETCH(QString, typed);
    QFETCH(double, fraction);
    AddRoomAndOutdoor();
    const WorksheetState W = Row(0);
    const WorksheetState N = Row(1);
    const QString refusal = QString::fromUtf8(kFreshAirFractionText);

    ShowTab("混合");
    Type(Child<QLineEdit>(Panel(), "MixFraction"), typed);
    Click(Child<QPushButton>(Panel(), "MixButton"));
    if (fraction == 0) {
      QCOMPARE(Child<QLabel>(Panel(), "MixResult")->text(), refusal);
      QCOMPARE(worksheet_->Count(), 2);
    } else {
      QCOMPARE(worksheet_->Count(), 3);
      QCOMPARE(std::get<MixedOrigin>(Row(2).origin).amountA, fraction);
      if (fraction == 1) {
        QCOMPARE(Row(2).state.Enthalpy, W.state.Enthalpy);
        QCOMPARE(Row(2).state.HumidityRatio, W.state.HumidityRatio);
      }
      // As a new run reads it back: the file keeps an all-fresh mix.
      QCOMPARE(Restored(), Describe(*worksheet_));
    }

    ShowTab("系统设计");
    const int before = worksheet_->Count();
    Type(Child<QLineEdit>(Panel(), "DesignHeatLoad"), "25");
    Type(Child<QLineEdit>(Panel(), "DesignMoistureLoad"), "9");
    Type(Child<QLineEdit>(Panel(), "DesignFreshAirFraction"), typed);
    Click(Child<QPushButton>(Panel(), "DesignButton"));
    if (fraction == 0) {
      QCOMPARE(Child<QLabel>(Panel(), "DesignResult")->text(), refusal);
      QCOMPARE(worksheet_->Count(), before);
    } else {
      QVERIFY(worksheet_->Count() > before);
      QCOMPARE(std::get<DesignOrigin>(Row(before).origin).freshAir, fraction);
    }

    // The editor of a mix by fraction reads its field by the same rule.
    worksheet_->AddDerived(MixByFreshAirFraction(W.state, N.state, 0.3, kPa), kPa,
                           MixedOrigin{W.id, N.id, MixBasis::DryAirMass, 0.3, 0.7}, "C");
    const int mix = worksheet_->Count() - 1;
    TStateTable& table = *chart_->StateList().Table();
    const int shown = table.Groups().RowOfState(mix);  // below the design's header rows
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {},
                       table.visualRect(table.model()->index(shown, kEnthalpyColumn)).center());
    auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    QVERIFY(editor != nullptr);
    Type(Child<QLineEdit>(*editor, "RecipeFirst"), typed);
    QTest::mouseClick(editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    if (fraction == 0) {
      QCOMPARE(QApplication::activeModalWidget(), editor);
      QCOMPARE(Child<QLabel>(*editor, "RecipeResult")->text(), refusal);
      editor->reject();
    } else {
      QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
      QCOMPARE(std::get<MixedOrigin>(Row(mix).origin).amountA, fraction);
      QVERIFY(Row(mix).refusal.isEmpty());
    }
  }

  // A pressure the chart does not draw (chart/reach.hpp): the chart shows one sentence saying so
  // instead of a bare grid, and neither a Ctrl+click, the 新状态 tab nor a move of the list to
  // that pressure builds a state at it. A pressure inside the band draws and builds as usual.
  void aPressureBeyondTheChartBuildsNothing_data() {
    QTest::addColumn<double>("pressurePa");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("1e-300 Pa") << 1e-300 << false;
    QTest::newRow("below the band") << 12000.0 << false;
    QTest::newRow("above the band") << 2.0e6 << false;
    QTest::newRow("absurdly high") << 1e300 << false;
    QTest::newRow("11 000 m of standard atmosphere") << 22632.0 << true;
    QTest::newRow("ten atmospheres") << 1.0e6 << true;
  }
  void aPressureBeyondTheChartBuildsNothing() {
    QFETCH(double, pressurePa);
    QFETCH(bool, drawn);
    AddRoomAndOutdoor();
    pressurePa_ = pressurePa;  // as the main window's pressure changes
    chart_->Chart().Refresh();
    const QString sentence = QString::fromStdString(PressureBeyondChartText(pressurePa));
    QCOMPARE(chart_->Chart().PressureNotice(), drawn ? QString() : sentence);
    const QString before = Describe(*worksheet_);

    TChartView& view = chart_->Chart();
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier, view.rect().center());
    if (!drawn) {
      QCOMPARE(chart_->StateList().StatusLine()->text(), sentence);
      QCOMPARE(Describe(*worksheet_), before);
    }

    ShowTab("新状态");
    const int count = worksheet_->Count();
    Type(Child<QLineEdit>(Panel(), "NewStateFirstValue"), "20");
    Type(Child<QLineEdit>(Panel(), "NewStateSecondValue"), "50");
    Click(Child<QPushButton>(Panel(), "NewStateAddButton"));
    if (drawn) {
      QCOMPARE(worksheet_->Count(), count + 1);
      QCOMPARE(Row(count).pressurePa, pressurePa);
      return;
    }
    QCOMPARE(Child<QLabel>(Panel(), "NewStateResult")->text(), sentence);
    try {
      worksheet_->RecomputeAt(pressurePa);
      QFAIL("the list moved to a pressure the chart does not draw");
    } catch (const EImpossibleState& e) {
      QCOMPARE(QString::fromUtf8(e.what()), sentence);
    }
    QCOMPARE(Describe(*worksheet_), before);
  }

  // A tab's result line speaks of the list as it was: any change of the list clears it.
  void theResultLinesClearWhenTheListChanges() {
    AddRoomAndOutdoor();
    ShowTab("混合");
    Click(Child<QPushButton>(Panel(), "MixButton"));
    QCOMPARE(Child<QLabel>(Panel(), "MixResult")->text(), QString("已添加状态 3 C。"));
    QTest::keyClick(chart_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(worksheet_->Count(), 2);
    QCOMPARE(Child<QLabel>(Panel(), "MixResult")->text(), QString());

    ShowTab("热湿比线");
    Type(Child<QLineEdit>(Panel(), "LineEpsilon"), "10000");
    Click(Child<QRadioButton>(Panel(), "LineToSupplyTemp"));
    Click(Child<QPushButton>(Panel(), "LineButton"));
    QCOMPARE(Child<QLabel>(Panel(), "LineResult")->text(), QString("已添加状态 3 O。"));
    ShowTab("送风量");
    Type(Child<QLineEdit>(Panel(), "RoomLoad"), "-5");
    Click(Child<QPushButton>(Panel(), "SupplyButton"));
    QCOMPARE(Child<QLabel>(Panel(), "SupplyResult")->text(), QString(kSupplyWrongSideText));
    Type(Child<QLineEdit>(Panel(), "RoomLoad"), "25");
    Click(Child<QPushButton>(Panel(), "SupplyButton"));
    QVERIFY(Child<QLabel>(Panel(), "SupplyResult")->text().startsWith("送风量 G = "));
    // Deleting the room state N leaves no line standing; O is built on it, so the list asks.
    ClickRow(1);
    QTest::keyClick(&Table(), Qt::Key_Delete);
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(question != nullptr);
    QTest::mouseClick(Child<QPushButton>(*question, "RemoveChosen"), Qt::LeftButton);
    QCOMPARE(worksheet_->Count(), 2);
    QCOMPARE(Child<QLabel>(Panel(), "LineResult")->text(), QString());
    QCOMPARE(Child<QLabel>(Panel(), "SupplyResult")->text(), QString());
  }

  // 清空 starts a new design: the list's message, the air flow and the room load go with the
  // states, in the same undo step; Ctrl+Z brings all of them back.
  void clearingTheListClearsTheDesignsMessagesAndFigures() {
    AddRoomAndOutdoor();
    QTemporaryDir exports;
    QVERIFY(exports.isValid());
    const QString csv = exports.filePath("design.csv");
    QCOMPARE(chart_->ExportTo(csv), "已导出到 " + QDir::toNativeSeparators(csv) + "。");
    chart_->ChooseFile = [csv](bool, const QString&, const QString&) {
      return FileChoice{csv, {}};
    };
    Click(chart_->StateList().ImportButton());
    QCOMPARE(chart_->StateList().StatusLine()->text(), QString("已导入 2 个状态。"));
    ShowTab("送风量");
    Type(Child<QLineEdit>(Panel(), "RoomLoad"), "25");
    ShowTab("过程");
    Type(Child<QLineEdit>(Panel(), "AirFlowEdit"), "3600");
    QTest::keyClick(Child<QLineEdit>(Panel(), "AirFlowEdit"), Qt::Key_Return);
    WorksheetSettings design = worksheet_->Settings();
    design.roomLoadKw = 25;
    worksheet_->SetSettings(design);
    const QString before = Describe(*worksheet_);

    const int steps = worksheet_->UndoStack().count();
    Click(chart_->StateList().ClearButton());
    QCOMPARE(worksheet_->Count(), 0);
    QCOMPARE(worksheet_->UndoStack().count(), steps + 1);
    QCOMPARE(chart_->StateList().StatusLine()->text(), QString());
    QVERIFY(worksheet_->Settings() == WorksheetSettings{});
    QCOMPARE(Child<QLineEdit>(Panel(), "AirFlowEdit")->text(), QString());
    QCOMPARE(Child<QLineEdit>(Panel(), "RoomLoad")->text(), QString());
    QCOMPARE(Restored(), Describe(*worksheet_));

    QTest::keyClick(chart_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Describe(*worksheet_), before);
    QCOMPARE(Child<QLineEdit>(Panel(), "RoomLoad")->text(), QString("25"));
  }

  // Every refusal is said in the tab's result line, word for word and in Chinese (a field left
  // empty or mistyped is named), and changes nothing: not the list, not the undo stack, not the
  // saved file.
  void refusedStepsChangeNothing_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("fresh air 0 %") << "混合"
                                   << "MixFraction"
                                   << "0" << kFreshAirFractionText;
    QTest::newRow("fresh air 150 %") << "混合"
                                     << "MixFraction"
                                     << "150" << kFreshAirFractionText;
    QTest::newRow("fresh air not a number") << "混合"
                                            << "MixFraction"
                                            << "abc"
                                            << "新风比“abc”不是数字。";
    QTest::newRow("ε not a number") << "热湿比线"
                                    << "LineEpsilon"
                                    << "x"
                                    << "热湿比 ε“x”不是数字。";
    QTest::newRow("target φ above 100 %") << "热湿比线"
                                          << "LineHumidity"
                                          << "101" << kTargetRelativeHumidityText;
    // ε = −100 through the room (26 °C, 55 %) runs toward drier air at almost constant enthalpy,
    // away from saturation, and reaches d = 0 without reaching 90 %.
    QTest::newRow("line leaves the chart") << "热湿比线"
                                           << "LineEpsilon"
                                           << "-100" << kLineMissesRelativeHumidityText;
    QTest::newRow("no room load") << "送风量"
                                  << "RoomLoad"
                                  << ""
                                  << "请输入室内负荷 Q。";
    QTest::newRow("fresh air empty") << "混合"
                                     << "MixFraction"
                                     << ""
                                     << "请输入新风比。";
    QTest::newRow("ε beyond every number") << "热湿比线"
                                           << "LineEpsilon"
                                           << "1e999"
                                           << "热湿比 ε“1e999”超出了数值范围。";
    QTest::newRow("a load no flow can carry") << "送风量"
                                              << "RoomLoad"
                                              << "1e308"
                                              << "无法计算：结果超出了数值范围。";
  }
  void refusedStepsChangeNothing() {
    QFETCH(QString, tab);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    AddRoomAndOutdoor();
    worksheet_->AddComputed(AirAt(20, 0.9), kPa);
    worksheet_->Rename(2, "O");
    const QString before = Describe(*worksheet_);
    const int steps = worksheet_->UndoStack().count();
    ShowTab(tab);
    Child<QLineEdit>(Panel(), "LineEpsilon")->setText("10000");
    auto* edit = Panel().findChild<QLineEdit*>(field);
    QVERIFY(edit != nullptr);
    Type(edit, text);
    QLabel* result = nullptr;
    if (tab == "混合") {
      Click(Child<QPushButton>(Panel(), "MixButton"));
      result = Child<QLabel>(Panel(), "MixResult");
    } else if (tab == "热湿比线") {
      Click(Child<QPushButton>(Panel(), "LineButton"));
      result = Child<QLabel>(Panel(), "LineResult");
    } else {
      Click(Child<QPushButton>(Panel(), "SupplyButton"));
      result = Child<QLabel>(Panel(), "SupplyResult");
    }
    QCOMPARE(result->text(), message);
    QCOMPARE(Describe(*worksheet_), before);
    QCOMPARE(worksheet_->UndoStack().count(), steps);
    QCOMPARE(Restored(), before);
  }

  // 热湿比线 to the machine dew point and by a supply temperature difference: each state lies on
  // the line with the typed ε and meets its target, is named L or O by default, and is drawn
  // joined to the room state with its ε written on the line.
  void theEpsilonLineAddsTheStateWhereItMeetsItsTarget() {
    AddRoomAndOutdoor();
    ShowTab("热湿比线");
    QCOMPARE(Child<QComboBox>(Panel(), "LineStart")->currentText().section(" · ", 0, 0),
             QString("N"));
    Type(Child<QLineEdit>(Panel(), "LineEpsilon"), "10000");
    QCOMPARE(Child<QLineEdit>(Panel(), "LineHumidity")->text(), QString("90"));
    QCOMPARE(Child<QLineEdit>(Panel(), "LineName")->text(), QString("L"));
    Click(Child<QPushButton>(Panel(), "LineButton"));
    QCOMPARE(worksheet_->Count(), 3);
    const MoistAirState n = Row(1).state;
    const MoistAirState l = Row(2).state;
    QCOMPARE(Row(2).name, QString("L"));
    QVERIFY(std::fabs(l.RelativeHumidity - 0.9) < 1e-9);
    QVERIFY(std::fabs(HeatMoistureRatio(l, n) - 10000) < 1e-9 * 10000);
    QVERIFY(l.Enthalpy < n.Enthalpy);  // a cooling load: the supply side lies below the room

    // The supply state 8 K below the room, by the other target; the default name follows it.
    QCOMPARE(Child<QRadioButton>(Panel(), "LineToSupplyTemp")->text(),
             QString("按送风温差 Δt₀ (K)"));
    Click(Child<QRadioButton>(Panel(), "LineToSupplyTemp"));
    QCOMPARE(Child<QLineEdit>(Panel(), "LineName")->text(), QString("O"));
    Type(Child<QLineEdit>(Panel(), "LineTempDifference"), "8");
    Click(Child<QPushButton>(Panel(), "LineButton"));
    QCOMPARE(worksheet_->Count(), 4);
    const MoistAirState o = Row(3).state;
    QCOMPARE(Row(3).name, QString("O"));
    QVERIFY(std::fabs(o.DryBulbTemp - 18) < 1e-9);
    QVERIFY(std::fabs(HeatMoistureRatio(o, n) - 10000) < 1e-9 * 10000);
    const auto* origin = std::get_if<EpsilonLineOrigin>(&Row(3).origin);
    QVERIFY(origin != nullptr);
    QCOMPARE(origin->from, Row(1).id);
    QVERIFY(origin->target == EpsilonTarget::SupplyTempDifference && origin->targetValue == 8);

    // Both drawn from N, written with their ε; both saved, each one undo step.
    const std::vector<ChartLink> links = chart_->Chart().Links();
    for (const std::size_t to : {std::size_t{2}, std::size_t{3}}) {
      const auto line = std::find_if(links.begin(), links.end(), [&](const ChartLink& k) {
        return k.kind == ChartLinkKind::EpsilonLine && k.to == to;
      });
      QVERIFY(line != links.end());
      QCOMPARE(line->from, std::size_t{1});
      QCOMPARE(line->label, std::string("ε = 10000"));
    }
    QCOMPARE(Restored(), Describe(*worksheet_));
    worksheet_->UndoStack().undo();
    QCOMPARE(worksheet_->Count(), 3);
  }

  // ε is typed as a number or as one of the infinities of a purely sensible process; such a line
  // is vertical on the chart (d unchanged), is written "ε = +∞" and survives the saved file.
  void theEpsilonFieldTakesTheInfinities_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("epsilon");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("∞") << "∞" << inf;
    QTest::newRow("+∞") << "+∞" << inf;
    QTest::newRow("-∞, ASCII minus") << "-∞" << -inf;
    QTest::newRow("−∞, minus sign") << " −∞ " << -inf;
    QTest::newRow("a number") << "-6000" << -6000.0;
  }
  void theEpsilonFieldTakesTheInfinities() {
    QFETCH(QString, text);
    QFETCH(double, epsilon);
    QCOMPARE(ReadHeatMoistureRatio(text, "热湿比 ε"), epsilon);
    if (!std::isinf(epsilon)) return;
    AddRoomAndOutdoor();
    ShowTab("热湿比线");
    QTest::mouseClick(Child<QLineEdit>(Panel(), "LineEpsilon"), Qt::LeftButton);
    QTest::keyClick(Child<QLineEdit>(Panel(), "LineEpsilon"), Qt::Key_A, Qt::ControlModifier);
    // Key events carry Latin-1 only: ∞ arrives by paste, as from a character map.
    QApplication::clipboard()->setText(text);
    QTest::keyClick(Child<QLineEdit>(Panel(), "LineEpsilon"), Qt::Key_V, Qt::ControlModifier);
    Click(Child<QRadioButton>(Panel(), "LineToSupplyTemp"));
    // A sensible cooling line runs down from the room, a sensible heating one up.
    Type(Child<QLineEdit>(Panel(), "LineTempDifference"), epsilon > 0 ? "8" : "-8");
    Click(Child<QPushButton>(Panel(), "LineButton"));
    QCOMPARE(worksheet_->Count(), 3);
    QCOMPARE(Row(2).state.HumidityRatio, Row(1).state.HumidityRatio);
    QVERIFY(std::fabs(Row(2).state.DryBulbTemp - (epsilon > 0 ? 18 : 34)) < 1e-9);
    const std::vector<ChartLink> links = chart_->Chart().Links();
    const auto line = std::find_if(links.begin(), links.end(), [](const ChartLink& k) {
      return k.kind == ChartLinkKind::EpsilonLine;
    });
    QVERIFY(line != links.end());
    QCOMPARE(line->label, std::string(epsilon > 0 ? "ε = +∞" : "ε = −∞"));
    QCOMPARE(Restored(), Describe(*worksheet_));
  }

  // 送风量: G = Q / (h_N − h_O), worked out here from the two states' enthalpies, becomes the
  // worksheet's air flow with the room load, as one step; the process N → O then carries exactly
  // the room load, and the coil C → L its own load at that flow.
  void theSupplyAirFlowBecomesTheWorksheetsAirFlow() {
    AddRoomAndOutdoor();
    ShowTab("热湿比线");
    Type(Child<QLineEdit>(Panel(), "LineEpsilon"), "10000");
    Click(Child<QRadioButton>(Panel(), "LineToSupplyTemp"));
    Click(Child<QPushButton>(Panel(), "LineButton"));
    QCOMPARE(worksheet_->Count(), 3);

    ShowTab("送风量");
    QCOMPARE(Child<QComboBox>(Panel(), "SupplyRoom")->currentText().section(" · ", 0, 0),
             QString("N"));
    QCOMPARE(Child<QComboBox>(Panel(), "SupplyState")->currentText().section(" · ", 0, 0),
             QString("O"));
    Type(Child<QLineEdit>(Panel(), "RoomLoad"), "25");
    const int steps = worksheet_->UndoStack().count();
    Click(Child<QPushButton>(Panel(), "SupplyButton"));
    QCOMPARE(worksheet_->UndoStack().count(), steps + 1);
    const double g = 25 / (Row(1).state.Enthalpy - Row(2).state.Enthalpy);
    const WorksheetSettings& settings = worksheet_->Settings();
    QVERIFY(settings.airFlow.has_value() && settings.roomLoadKw == 25.0);
    QVERIFY(std::fabs(*settings.airFlow - g) < 1e-12 * g);
    QVERIFY(settings.airFlowUnit == AirFlowUnit::KilogramsPerSecond);
    QVERIFY2(Child<QLabel>(Panel(), "SupplyResult")
                 ->text()
                 .startsWith(QStringLiteral("送风量 G = %1 kg/s").arg(QString::number(g, 'f', 4))),
             qPrintable(Child<QLabel>(Panel(), "SupplyResult")->text()));
    QCOMPARE(Restored(), Describe(*worksheet_));

    // The 过程 tab shows the flow, and the room process N → O (the last state's step) carries
    // the room load.
    ShowTab("过程");
    // A computed flow, shown as the result line writes kg/s, to four decimals.
    QCOMPARE(Child<QLineEdit>(Panel(), "AirFlowEdit")->text(), QString::number(g, 'f', 4));
    QCOMPARE(Child<QComboBox>(Panel(), "AirFlowUnit")->currentText(), QString("kg/s"));
    QCOMPARE(Child<QLabel>(Panel(), "ProcessHeading")->text(),
             QString("过程 N · 26.0 °C 55 % → O · 18.0 °C 81 %"));
    QVERIFY2(Child<QLabel>(Panel(), "ProcessLoads")->text().contains("总负荷 = 25.00 kW"),
             qPrintable(Child<QLabel>(Panel(), "ProcessLoads")->text()));
    // Entering and leaving the flow's field as it shows it (rounded) keeps the flow's every bit
    // and makes no step.
    const int stepsNow = worksheet_->UndoStack().count();
    const double flowNow = *worksheet_->Settings().airFlow;
    QTest::mouseClick(Child<QLineEdit>(Panel(), "AirFlowEdit"), Qt::LeftButton);
    QTest::keyClick(Child<QLineEdit>(Panel(), "AirFlowEdit"), Qt::Key_Return);
    QCOMPARE(worksheet_->UndoStack().count(), stepsNow);
    QCOMPARE(*worksheet_->Settings().airFlow, flowNow);

    worksheet_->UndoStack().undo();
    QVERIFY(!worksheet_->Settings().airFlow.has_value());
    QCOMPARE(Child<QLineEdit>(Panel(), "AirFlowEdit")->text(), QString());
  }

  // 过程: two rows chosen in the list give their process, figures and loads for the typed air
  // flow, each figure worked out here; the chosen pair is drawn and written with its ε. A flow
  // that is not positive is refused and not kept.
  void theProcessTabDescribesTheChosenPair() {
    AddRoomAndOutdoor();
    worksheet_->AddComputed(AirAt(14, 0.95), kPa);
    ShowTab("过程");
    ClickRow(0);
    ClickRow(2, Qt::ControlModifier);
    QCOMPARE(Child<QLabel>(Panel(), "ProcessHeading")->text(),
             QString("过程 W · 34.0 °C 60 % → 未命名 · 14.0 °C 95 %"));
    const MoistAirState w = Row(0).state;
    const MoistAirState c = Row(2).state;
    const QString figures = Child<QLabel>(Panel(), "ProcessFigures")->text();
    QVERIFY2(figures.contains(QStringLiteral("Δt = -20.00 ℃")), qPrintable(figures));
    QVERIFY2(
        figures.contains(
            QStringLiteral("Δh = %1 kJ/kg").arg(QString::number(c.Enthalpy - w.Enthalpy, 'f', 2))),
        qPrintable(figures));

    const std::vector<ChartLink> links = chart_->Chart().Links();
    QVERIFY(!links.empty() && links.front().kind == ChartLinkKind::Chosen);
    QCOMPARE(links.front().from, std::size_t{0});
    QCOMPARE(links.front().to, std::size_t{2});
    QCOMPARE(links.front().label, HeatMoistureRatioLabel(HeatMoistureRatio(w, c)));

    // 3600 m³/h at the specific volume of the state beside the field: with no state named O,
    // the last one.
    QCOMPARE(Child<QComboBox>(Panel(), "AirFlowState")->currentText(),
             QString("未命名 · 14.0 °C 95 %"));
    Type(Child<QLineEdit>(Panel(), "AirFlowEdit"), "3600");
    QTest::keyClick(Child<QLineEdit>(Panel(), "AirFlowEdit"), Qt::Key_Return);
    const double g = 3600 / (3600 * c.SpecVolume);
    QVERIFY(std::fabs(*worksheet_->Settings().airFlow - g) < 1e-15 * g);
    const double total = g * (w.Enthalpy - c.Enthalpy);
    const double sensible =
        g * (1.01 + 1.84 * w.HumidityRatio / 1000) * (w.DryBulbTemp - c.DryBulbTemp);
    const QString loads = Child<QLabel>(Panel(), "ProcessLoads")->text();
    QVERIFY2(loads.contains(QStringLiteral("总负荷 = %1 kW").arg(QString::number(total, 'f', 2))),
             qPrintable(loads));
    QVERIFY2(
        loads.contains(QStringLiteral("显热负荷 = %1 kW").arg(QString::number(sensible, 'f', 2))),
        qPrintable(loads));
    QVERIFY2(loads.contains(
                 QStringLiteral("潜热负荷 = %1 kW").arg(QString::number(total - sensible, 'f', 2))),
             qPrintable(loads));
    QVERIFY(Child<QLabel>(Panel(), "ProcessLoads")->toolTip().contains("c = 1.01 + 1.84·d/1000"));
    QVERIFY(Child<QLabel>(Panel(), "ProcessLoads")->toolTip().contains("冷却（去热）为正"));

    const QString kept = Describe(*worksheet_);
    Type(Child<QLineEdit>(Panel(), "AirFlowEdit"), "-1");
    QTest::keyClick(Child<QLineEdit>(Panel(), "AirFlowEdit"), Qt::Key_Return);
    QCOMPARE(Child<QLabel>(Panel(), "ProcessLoads")->text(), QString(kAirFlowNotPositiveText));
    Type(Child<QLineEdit>(Panel(), "AirFlowEdit"), "3600 m3");
    QTest::keyClick(Child<QLineEdit>(Panel(), "AirFlowEdit"), Qt::Key_Return);
    QCOMPARE(Child<QLabel>(Panel(), "ProcessLoads")->text(), QString("风量“3600 m3”不是数字。"));
    QCOMPARE(Describe(*worksheet_), kept);
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::ToolPanelTest)
#include "tool_panel_test.moc"
