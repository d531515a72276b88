// SPDX-License-Identifier: MIT
// The chart window driven through the main window with real events (F2, the result panel's menu,
// the compute and pressure controls), offscreen. The chart's numbers and geometry have their own
// tests in tests/chart.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "calc/number_text.hpp"
#include "psychro/psychro.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/main/air.hpp"
#include "ui/testing/main_window_harness.hpp"
#include "ui/toolkit/application.hpp"

namespace nimbrel {
namespace {

double Distance(const QPointF& a, const QPointF& b) {
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The distance (pixels) from `point` to the curve as drawn: its points mapped and joined.
double DistanceToCurve(const ChartMapping& m, const ChartCurve& curve, PlanePoint at) {
  const QPointF point = ToQt(at);
  double best = 1e300;
  for (std::size_t i = 1; i < curve.points.size(); ++i) {
    const QPointF a = ToQt(m.ToPlane(curve.points[i - 1]));
    const QPointF b = ToQt(m.ToPlane(curve.points[i]));
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    double f = length2 > 0 ? QPointF::dotProduct(point - a, ab) / length2 : 0;
    f = std::clamp(f, 0.0, 1.0);
    best = std::min(best, Distance(point, a + ab * f));
  }
  return best;
}

const ChartCurve& CurveWithValue(const std::vector<ChartCurve>& curves, double value) {
  for (const ChartCurve& c : curves) {
    if (std::fabs(c.value - value) < 1e-9) return c;
  }
  throw std::invalid_argument("no curve for " + std::to_string(value));
}

}  // namespace

class ChartTest : public QObject {
  Q_OBJECT

 private:
  MainWindowHarness harness_;
  std::vector<std::string>& errors_ = harness_.Errors();

  TForm1& F() { return harness_.Form(); }

  static void Click(QWidget* widget) { MainWindowHarness::Click(widget); }

  void SelectMode(int mode) {
    if (F().RadioGroup1->ItemIndex() != mode) Click(F().RadioGroup1->Item(mode));
  }

  static void Type(TEdit* edit, const std::string& text) { MainWindowHarness::Type(edit, text); }

  // The user comes back to the main window from the chart: a click there activates it, so its
  // focus changes (and the pressure field's exit) happen as on screen.
  void ActivateMainWindow() {
    F().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&F()));
  }

  void Compute(int mode, const std::string& first, const std::string& second) {
    ActivateMainWindow();
    SelectMode(mode);
    Type(F().Edit1, first);
    if (F().Edit2->isVisible()) Type(F().Edit2, second);
    Click(F().Button1);
  }

  // The pressure entry as the user makes it: 大气压, a value in kPa, Tab.
  void EnterPressure(const std::string& kPa) {
    ActivateMainWindow();
    Click(F().Button3);
    Type(F().Edit1, kPa);
    QTest::keyClick(F().Edit1, Qt::Key_Tab);
    QApplication::processEvents();
  }

  TChartWindow& OpenChartWithF2() {
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                           : static_cast<QWidget*>(&F()),
                    Qt::Key_F2);
    TChartWindow* chart = F().ChartWindow();
    if (chart == nullptr) throw std::runtime_error("F2 opened no chart window");
    if (!QTest::qWaitForWindowExposed(chart)) throw std::runtime_error("the chart is not shown");
    return *chart;
  }

  // The chart as its view shows it.
  QImage Picture(TChartWindow& chart) {
    QApplication::processEvents();
    return chart.Chart().grab().toImage();
  }

  // The colour drawn at `point` (view pixels) of the chart's picture.
  QColor PixelAt(TChartWindow& chart, PlanePoint at) {
    const QPointF point = ToQt(at);
    const QImage image = Picture(chart);
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(std::lround(point.x() * ratio)),
                            static_cast<int>(std::lround(point.y() * ratio)));
  }

  static bool IsNewestStateRed(const QColor& c) {
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
  }

  // The popup menu a context-menu event on `target` at `position` opened.
  QMenu* ContextMenuOf(QWidget* target, const QPoint& position) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, target->mapToGlobal(position));
    QApplication::sendEvent(target, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }

  void ChooseFromMenu(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
      if (action->text() == text) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return;
      }
    }
    QFAIL(qPrintable("no menu item " + text));
  }

 private slots:
  void initTestCase() { harness_.StartApplication(); }

  void init() { QVERIFY(harness_.OpenWindow()); }

  void cleanup() {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup != nullptr) popup->close();
    harness_.CloseWindow();
  }

  void cleanupTestCase() { harness_.StopApplication(); }

  // ------------------------------------------------------------------ the window

  void theResultPanelMenuAndF2OpenOneChartWindow() {
    QVERIFY(F().ChartWindow() == nullptr);
    QMenu* menu = ContextMenuOf(F().Memo1->viewport(), QPoint(20, 20));
    QVERIFY(menu != nullptr);
    // The edit's own items first, the chart last.
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.back()->text(), QString("焓湿图"));
    int copy = -1;
    int selectAll = -1;
    for (int i = 0; i < actions.size(); ++i) {
      if (actions[i]->text().contains("Copy")) copy = i;
      if (actions[i]->text().contains("Select All")) selectAll = i;
    }
    QVERIFY(copy >= 0 && selectAll > copy && selectAll < actions.size() - 1);
    ChooseFromMenu(menu, "焓湿图");
    QPointer<TChartWindow> chart = F().ChartWindow();
    QVERIFY(chart != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(chart));
    // The title names the document: the auto-saved worksheet.
    QCOMPARE(chart->Caption(), std::string("焓湿图 — 工作表"));
    QCOMPARE(chart->windowTitle(), QString("焓湿图 — 工作表"));

    // F2 in the main window brings the same window to the front.
    F().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&F()));
    QCOMPARE(&OpenChartWithF2(), chart.data());
    QVERIFY(QTest::qWaitForWindowActive(chart));
    // Closed, it opens again as it was.
    chart->close();
    QVERIFY(!chart->isVisible());
    F().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&F()));
    QCOMPARE(&OpenChartWithF2(), chart.data());
    QVERIFY(chart->isVisible());
    QVERIFY(errors_.empty());
  }

  void knownStatesLandOnTheirIsothermAndHumidityCurve_data() {
    QTest::addColumn<QString>("pressureKPa");
    QTest::addColumn<int>("dryBulb");
    QTest::addColumn<int>("percent");
    QTest::newRow("23 °C, 60 % at 101.325 kPa") << "" << 23 << 60;
    QTest::newRow("30 °C, 30 % at 101.325 kPa") << "" << 30 << 30;
    QTest::newRow("-5 °C, 80 % at 101.325 kPa") << "" << -5 << 80;
    QTest::newRow("10 °C, 90 % at 80 kPa") << "80" << 10 << 90;
    QTest::newRow("35 °C, 40 % at 60 kPa") << "60" << 35 << 40;
  }

  void knownStatesLandOnTheirIsothermAndHumidityCurve() {
    QFETCH(QString, pressureKPa);
    QFETCH(int, dryBulb);
    QFETCH(int, percent);
    TChartWindow& chart = OpenChartWithF2();
    if (!pressureKPa.isEmpty()) EnterPressure(pressureKPa.toStdString());
    Compute(1, std::to_string(dryBulb), std::to_string(percent));
    QVERIFY(errors_.empty());
    const std::vector<ChartMarker> markers = chart.Chart().Markers();
    QCOMPARE(markers.size(), std::size_t{1});
    QVERIFY(!markers[0].outside);
    const ChartMapping m = chart.Chart().Mapping();
    QVERIFY(DistanceToCurve(m, CurveWithValue(chart.Chart().Lines().isotherms, dryBulb),
                            markers[0].at) < 0.5);
    QVERIFY(DistanceToCurve(m,
                            CurveWithValue(chart.Chart().Lines().humidityCurves, percent / 100.0),
                            markers[0].at) < 0.5);
    // Not on the neighbouring lines: a wrong unit or pressure would land there or further off.
    QVERIFY(DistanceToCurve(m, CurveWithValue(chart.Chart().Lines().isotherms, dryBulb + 1),
                            markers[0].at) > 2);
    QVERIFY(DistanceToCurve(
                m, CurveWithValue(chart.Chart().Lines().humidityCurves, (percent - 10) / 100.0),
                markers[0].at) > 2);
    // And it is drawn there, as the newest state.
    QVERIFY(IsNewestStateRed(PixelAt(chart, markers[0].at)));
  }

  void aStateOutsideTheRangeIsMarkedAtTheBorder_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QPointF>("direction");
    QTest::newRow("beyond 40 g/kg") << 3 << "45"
                                    << "50" << QPointF(1, 0);
    // The 90 °C isotherm climbs to the right: that far out it is above the frame too.
    QTest::newRow("far beyond, 500 g/kg at 90 °C") << 3 << "90"
                                                   << "500" << QPointF(1, -1);
    QTest::newRow("hotter than 50 °C, dry") << 1 << "70"
                                            << "0.05" << QPointF(0, -1);
    QTest::newRow("colder than -40 °C") << 1 << "-45"
                                        << "0.5" << QPointF(0, 1);
    QTest::newRow("hot and very humid: off the top right") << 0 << "400"
                                                           << "60" << QPointF(1, -1);
  }

  void aStateOutsideTheRangeIsMarkedAtTheBorder() {
    QFETCH(int, mode);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QPointF, direction);
    TChartWindow& chart = OpenChartWithF2();
    Compute(1, "23", "60");
    Compute(mode, first.toStdString(), second.toStdString());
    QVERIFY2(errors_.empty(), errors_.empty() ? "" : errors_.front().c_str());
    const std::vector<ChartMarker> markers = chart.Chart().Markers();
    QCOMPARE(markers.size(), std::size_t{2});
    const ChartMarker& marker = markers[1];
    QVERIFY(marker.outside);
    QCOMPARE(ToQt(marker.direction), direction);
    const QRectF plot = ToQt(chart.Chart().Mapping().PlotRect());
    const QPointF at = ToQt(marker.at);
    if (direction.x() > 0) QCOMPARE(at.x(), plot.right());
    if (direction.x() < 0) QCOMPARE(at.x(), plot.left());
    if (direction.y() < 0) QCOMPARE(at.y(), plot.top());
    if (direction.y() > 0) QCOMPARE(at.y(), plot.bottom());
    QVERIFY(plot.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(at));
    // The arrow is drawn just inside the border, pointing out to the state.
    QVERIFY(IsNewestStateRed(PixelAt(chart, FromQt(at - direction * 5))));
    const std::string tip = chart.Chart().TipAt(at);
    QVERIFY2(tip.find("状态 2（在图示范围外）") == 0, tip.c_str());
  }

  void theChartFollowsComputesAndThePressure() {
    TChartWindow& chart = OpenChartWithF2();
    const QImage empty = Picture(chart);
    Compute(1, "30", "40");
    QCOMPARE(chart.Chart().Markers().size(), std::size_t{1});
    const QImage one = Picture(chart);
    QVERIFY(one != empty);
    // Mode 4 yields no full state, and a failed calculation adds nothing.
    Compute(4, "42", "");
    Compute(0, "abc", "3");
    QCOMPARE(errors_, std::vector<std::string>{"'abc' is not a valid floating point value."});
    QCOMPARE(chart.Chart().Markers().size(), std::size_t{1});
    QCOMPARE(Picture(chart), one);
    // Every other mode adds its state, numbered in order.
    Compute(5, "22", "12");
    Compute(7, "19", "15");
    const std::vector<ChartMarker> markers = chart.Chart().Markers();
    QCOMPARE(markers.size(), std::size_t{3});
    QCOMPARE(markers[2].number, 3);
    QVERIFY(IsNewestStateRed(PixelAt(chart, markers[2].at)));
    QVERIFY(!IsNewestStateRed(PixelAt(chart, markers[0].at)));

    // A new pressure redraws the lines for it; the states stay where they are.
    const QImage before = Picture(chart);
    EnterPressure("80");
    QCOMPARE(errors_.size(), std::size_t{1});  // only the bad entry's
    QCOMPARE(chart.Chart().DrawnPressurePa(), 80000.0);
    const ChartLines expected = BuildChartLines(80000.0);
    const ChartCurve& saturation = chart.Chart().Lines().humidityCurves.back();
    QCOMPARE(saturation.points.size(), expected.humidityCurves.back().points.size());
    for (std::size_t i = 0; i < saturation.points.size(); ++i) {
      QCOMPARE(saturation.points[i].ratio, expected.humidityCurves.back().points[i].ratio);
    }
    QCOMPARE(chart.Chart().Markers().size(), std::size_t{3});
    QCOMPARE(chart.Chart().Markers()[0].at, markers[0].at);
    QVERIFY(Picture(chart) != before);
  }

  void theChartIsDrawnAtThePressureSetBeforeItOpened() {
    EnterPressure("70");
    Compute(1, "20", "50");
    TChartWindow& chart = OpenChartWithF2();
    QCOMPARE(chart.Chart().DrawnPressurePa(), 70000.0);
    QCOMPARE(chart.Chart().Markers().size(), std::size_t{1});
    // The state keeps the pressure it was computed at.
    QCOMPARE(F().States().States()[0].pressurePa, 70000.0);
    // 20 °C and 50 % lies on the 50 % curve of 70 kPa.
    QVERIFY(DistanceToCurve(chart.Chart().Mapping(),
                            CurveWithValue(chart.Chart().Lines().humidityCurves, 0.5),
                            chart.Chart().Markers()[0].at) < 0.5);
  }

  void theChartDrawsAtThePressureOfItsOneOwner() {
    TChartWindow& chart = OpenChartWithF2();
    QCOMPARE(chart.Chart().DrawnPressurePa(), 101325.0);
    // Set where the pressure is kept, with no word to the chart: its next picture is drawn at it.
    AtmosphericPressure = 90000.0;
    Picture(chart);
    QCOMPARE(chart.Chart().DrawnPressurePa(), 90000.0);
    const ChartLines expected = BuildChartLines(90000.0);
    QCOMPARE(chart.Chart().Lines().humidityCurves.back().points.size(),
             expected.humidityCurves.back().points.size());
    QCOMPARE(chart.Chart().Lines().humidityCurves.back().points.back().ratio,
             expected.humidityCurves.back().points.back().ratio);
  }

  void hoveringAStateShowsItsValues() {
    TChartWindow& chart = OpenChartWithF2();
    QVERIFY(QTest::qWaitForWindowActive(&chart));
    Compute(1, "30", "40");
    Compute(1, "23", "60");
    const std::vector<ChartMarker> markers = chart.Chart().Markers();
    const auto tipAt = [&chart](const QPointF& at) {
      const QPoint pos = at.toPoint();
      QHelpEvent help(QEvent::ToolTip, pos, chart.Chart().mapToGlobal(pos));
      QApplication::sendEvent(&chart.Chart(), &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QString first = tipAt(ToQt(markers[0].at));
    QVERIFY2(first.startsWith("状态 1\nt = 30.00 ℃\nφ = 40.00 %\n"), qPrintable(first));
    const QString newest = tipAt(ToQt(markers[1].at) + QPointF(3, -2));
    QVERIFY2(newest.startsWith("状态 2\nt = 23.00 ℃\nφ = 60.00 %\n"), qPrintable(newest));
    // The chart's values are the report's: the humidity ratio and enthalpy as the panel shows.
    const QString report = QString::fromStdString(F().Memo1->Text());
    const QStringList lines = newest.split('\n');
    QCOMPARE(lines.size(), 5);
    for (const QString& line : lines.mid(3)) {
      const QString number = line.section(' ', 2, 2);
      QVERIFY2(number.contains('.') && report.contains(number), qPrintable(line));
    }
    // Away from every state, inside the frame, the tip gives the air at the pointer: there its
    // (d, h) make a state whose place is the pointer's.
    const ChartMapping m = chart.Chart().Mapping();
    const QPointF away = ToQt(m.PlotRect().TopLeft()) + QPointF(5, 5);
    const QString air = tipAt(away);
    QVERIFY2(air.startsWith("指针处（Ctrl+单击添加此状态）\nt = "), qPrintable(air));
    const QStringList values = air.split('\n');
    QCOMPARE(values.size(), 5);
    const double d = values[3].section(' ', 2, 2).toDouble();
    const double h = values[4].section(' ', 2, 2).toDouble();
    QVERIFY(Distance(ToQt(m.ToPlane(d, h)), away) < 0.5 * m.PixelsPerRatio());
    // Beyond the saturation curve (15 °C air holds about 10.7 g/kg), fog: only d and h.
    const QPointF fog = ToQt(m.ToPlane(20, 65.7));
    const QString foggy = tipAt(fog);
    QVERIFY2(foggy.startsWith("指针处在饱和曲线以外（雾区）\nd = "), qPrintable(foggy));
    QCOMPARE(foggy.split('\n').size(), 3);
    QVERIFY2(foggy.split('\n')[2].startsWith("h = "), qPrintable(foggy));
    // Outside the frame there is no tip.
    const QPointF margin = ToQt(m.PlotRect().BottomLeft()) + QPointF(-20, 20);
    QVERIFY(chart.Chart().TipAt(margin).empty());
    tipAt(margin);
    QTRY_VERIFY(!QToolTip::isVisible());
  }

  // 复制图像 takes the chart's view alone, exactly as 导出… writes it to a PNG.
  void copyImagePutsTheChartAreaOnTheClipboard() {
    TChartWindow& chart = OpenChartWithF2();
    Compute(1, "23", "60");
    QApplication::clipboard()->clear();
    QMenu* menu = ContextMenuOf(&chart.Chart(), QPoint(100, 100));
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->actions().size(), 2);  // 复制图像 and 打印…
    ChooseFromMenu(menu, "复制图像");
    const QImage copied = QApplication::clipboard()->image();
    QVERIFY(!copied.isNull());
    const qreal ratio = Picture(chart).devicePixelRatio();
    QCOMPARE(copied.size(), chart.Chart().size() * ratio);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("chart.png");
    QCOMPARE(chart.ExportTo(path), "已导出到 " + QDir::toNativeSeparators(path) + "。");
    const QImage exported(path);
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
             exported.convertToFormat(QImage::Format_RGB32));
    // The picture is the view's, from its corner: the buttons above the chart are not in it.
    const QPointF at = ToQt(chart.Chart().Markers()[0].at);
    QVERIFY(IsNewestStateRed(copied.pixelColor((at * ratio).toPoint())));
  }

  void theChartFollowsTheWindowSize() {
    TChartWindow& chart = OpenChartWithF2();
    Compute(1, "23", "60");
    chart.resize(400, 300);
    QApplication::processEvents();
    const QRectF small = ToQt(chart.Chart().Mapping().PlotRect());
    const QPointF smallAt = ToQt(chart.Chart().Markers()[0].at);
    chart.resize(1000, 800);
    QApplication::processEvents();
    const QRectF large = ToQt(chart.Chart().Mapping().PlotRect());
    QVERIFY(large.width() > 2 * small.width());
    QVERIFY(QRectF(chart.Chart().rect()).contains(large));
    // The state keeps its place relative to the frame.
    const QPointF largeAt = ToQt(chart.Chart().Markers()[0].at);
    QVERIFY(std::fabs((smallAt.x() - small.left()) / small.width() -
                      (largeAt.x() - large.left()) / large.width()) < 1e-9);
    QVERIFY(IsNewestStateRed(PixelAt(chart, FromQt(largeAt))));
  }

  // The window paints its labels where the chart's layout puts them, and text nowhere else: every
  // label's box holds ink, and in the chart's margins left of and below the frame (past the ticks)
  // every inked pixel lies in a label's box. From the smallest window to a large one, with no
  // states and with some.
  void theLabelsArePaintedWhereTheLayoutPutsThem() {
    TChartWindow& chart = OpenChartWithF2();
    const auto isInk = [](const QColor& c) {
      return std::min({c.red(), c.green(), c.blue()}) < 200;
    };
    for (const int states : {0, 3}) {
      if (states > 0) {
        Compute(1, "23", "60");
        Compute(1, "30", "40");
        Compute(1, "12", "90");
      }
      for (const QSize size : {chart.minimumSize(), QSize(720, 560), QSize(1400, 1000)}) {
        const std::string name = std::to_string(states) + " states at " +
                                 std::to_string(size.width()) + "x" + std::to_string(size.height());
        chart.resize(size);
        QApplication::processEvents();
        QCOMPARE(chart.size(), size);
        const QImage image = Picture(chart);
        QCOMPARE(image.devicePixelRatio(), 1.0);
        const ChartLabelLayout& layout = chart.Chart().Labels();
        // The newest state's value box is kept clear of labels.
        std::vector<PlaneRect> keepClear;
        if (states > 0) keepClear.push_back(FromQt(chart.Chart().ValueBoxRect()));
        const ChartLabelLayout expected =
            LayoutChartLabels(chart.Chart().Mapping(), chart.Chart().Lines(),
                              chart.Chart().DrawnPressurePa(), chart.Chart().Markers(),
                              FromQt(QRectF(chart.Chart().rect())), chart.Chart().LabelMeasure(),
                              keepClear, chart.Chart().Links(), chart.Chart().LabelPlaces());
        QVERIFY2(layout.labels.size() == expected.labels.size(), name.c_str());
        QVERIFY2(layout.labels.size() > 10, name.c_str());
        std::vector<QRect> boxes;
        for (std::size_t i = 0; i < layout.labels.size(); ++i) {
          const ChartLabel& label = layout.labels[i];
          QVERIFY2(label.text == expected.labels[i].text && label.box == expected.labels[i].box,
                   (name + ": " + label.text).c_str());
          QVERIFY2(!ToQt(label.box).intersects(chart.Chart().ValueBoxRect()),
                   (name + ": under the value box: " + label.text).c_str());
          const QRect box = ToQt(label.box).toAlignedRect();
          boxes.push_back(box.adjusted(-1, -1, 1, 1));
          int ink = 0;
          for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
              if (image.rect().contains(x, y) && isInk(image.pixelColor(x, y))) ++ink;
            }
          }
          QVERIFY2(ink > 0, (name + ": nothing drawn for " + label.text).c_str());
        }
        if (states > 0) continue;  // the newest state's value box may reach the margins
        const QRectF plot = ToQt(chart.Chart().Mapping().PlotRect());
        // The whole view.
        const QRect area = chart.Chart().rect();
        for (int y = area.top(); y < std::min(image.height(), area.bottom() + 1); ++y) {
          for (int x = 0; x < std::min(image.width(), area.right() + 1); ++x) {
            const bool margin = x < plot.left() - 6 || y > plot.bottom() + 6;
            if (!margin || !isInk(image.pixelColor(x, y))) continue;
            const bool inLabel = std::any_of(boxes.begin(), boxes.end(),
                                             [x, y](const QRect& b) { return b.contains(x, y); });
            QVERIFY2(inLabel, (name + ": ink outside every label at " + std::to_string(x) + "," +
                               std::to_string(y))
                                  .c_str());
          }
        }
      }
    }
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::ChartTest)
#include "chart_test.moc"
