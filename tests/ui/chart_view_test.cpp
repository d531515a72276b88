// SPDX-License-Identifier: MIT
// The chart window's view of the chart, driven through real events, offscreen: the wheel zooms
// about the pointer, a drag with the middle button or with Space held moves the chart, Home and
// 全图 show the full chart, 适合状态 the worksheet's states; the view is remembered; a picture
// drawn after any of it is the one a fresh window draws. Ctrl+click adds the state under the
// pointer, and the tooltip gives the air under it. Legibility: the value box keeps out of the
// states' way in a small window, and the texts grow with the chart. The mapping, lines and layout
// of a view have their own tests in tests/chart.

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>
#include <memory>
#include <string>

#include "calc/solver.hpp"
#include "process/process.hpp"
#include "render/chart_export.hpp"
#include "tests/worksheet/worksheet_test_support.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/worksheet/recipe_editor.hpp"
#include "ui/worksheet/state_list.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

using testing::AirAt;

namespace {

double Distance(const QPointF& a, const QPointF& b) {
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

}  // namespace

class ChartViewTest : public QObject {
  Q_OBJECT

 private:
  static constexpr double kPa = 101325;
  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<Worksheet> worksheet_;
  double pressurePa_ = kPa;
  std::unique_ptr<TChartWindow> chart_;

  TChartWindow& Window() { return *chart_; }
  // The view the chart is drawn in; the points below are in its pixels.
  TChartView& Chart() { return chart_->Chart(); }

  // The point at fractions (fx, fy) of the frame from its top-left corner, in whole pixels, as a
  // pointer stands.
  QPoint InFrame(double fx, double fy) {
    const QRectF plot = ToQt(Chart().Mapping().PlotRect());
    return QPointF(plot.left() + fx * plot.width(), plot.top() + fy * plot.height()).toPoint();
  }

  // The widget the pointer is over at `point` (view pixels) in the window, and the point in its
  // own pixels: the view, unless something in the window covers it.
  std::pair<QWidget*, QPoint> Under(const QPoint& point) {
    const QPoint inWindow = Chart().mapTo(&Window(), point);
    QWidget* under = Window().childAt(inWindow);
    if (under == nullptr) under = &Window();
    return {under, under->mapFrom(&Window(), inWindow)};
  }

  void Press(Qt::MouseButton button, const QPoint& at, Qt::KeyboardModifiers keys = {}) {
    const auto [widget, local] = Under(at);
    QTest::mousePress(widget, button, keys, local);
  }
  void MoveTo(const QPoint& at) {
    const auto [widget, local] = Under(at);
    QTest::mouseMove(widget, local);
  }
  void Release(Qt::MouseButton button, const QPoint& at) {
    const auto [widget, local] = Under(at);
    QTest::mouseRelease(widget, button, {}, local);
  }
  void Click(const QPoint& at, Qt::KeyboardModifiers keys = {}) {
    const auto [widget, local] = Under(at);
    QTest::mouseClick(widget, Qt::LeftButton, keys, local);
  }
  // `notches` turns of the wheel (positive away from the user) with the pointer at `at`.
  void Wheel(const QPoint& at, int notches) {
    const auto [widget, local] = Under(at);
    QWheelEvent wheel(QPointF(local), QPointF(widget->mapToGlobal(local)), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // As the window system delivers it, so that a widget that does not take it passes it on.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(widget, &wheel);
  }
  // A drag from `from` to `to` in three moves with `button` held.
  void Drag(Qt::MouseButton button, const QPoint& from, const QPoint& to) {
    Press(button, from);
    MoveTo(from + (to - from) / 3);
    MoveTo(from + (to - from) * 2 / 3);
    MoveTo(to);
    Release(button, to);
  }

  const WorksheetState& Row(int row) const {
    return worksheet_->States()[static_cast<std::size_t>(row)];
  }

  // A summer design: outdoor W, room N, the mix C, L on the room's ε line at 90 % and O 8 K below
  // the room on it.
  void AddDesign() {
    worksheet_->AddComputed(AirAt(34, 0.6), kPa);
    worksheet_->AddComputed(AirAt(26, 0.55), kPa);
    worksheet_->Rename(0, "W");
    worksheet_->Rename(1, "N");
    const WorksheetState W = Row(0);
    const WorksheetState N = Row(1);
    worksheet_->AddDerived(MixByFreshAirFraction(W.state, N.state, 0.3, kPa), kPa,
                           MixedOrigin{W.id, N.id, MixBasis::DryAirMass, 0.3, 0.7}, "C");
    worksheet_->AddDerived(HeatMoistureLineAtRelativeHumidity(N.state, 9000, kPa, 0.9), kPa,
                           EpsilonLineOrigin{N.id, 9000, EpsilonTarget::RelativeHumidity, 0.9},
                           "L");
    worksheet_->AddDerived(HeatMoistureLineAtSupplyTemp(N.state, 9000, 8, kPa), kPa,
                           EpsilonLineOrigin{N.id, 9000, EpsilonTarget::SupplyTempDifference, 8},
                           "O");
  }

  // How many pixels of the chart differ between this window and a fresh one at the same size,
  // showing the same part of the chart.
  int PixelsUnlikeAFreshWindow() {
    TChartWindow fresh(*worksheet_, pressurePa_);
    fresh.resize(Window().size());
    fresh.Chart().SetView(Chart().View());
    fresh.Show();
    if (!QTest::qWaitForWindowExposed(&fresh)) return -1;
    QApplication::processEvents();
    const QImage a = Chart().grab().toImage();
    const QImage b = fresh.Chart().grab().toImage();
    fresh.close();
    // The window under test is the active one again, as it was.
    Window().activateWindow();
    if (!QTest::qWaitForWindowActive(&Window())) return -1;
    if (a.size() != b.size()) return -1;
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
    }
    return differ;
  }

 private slots:
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    worksheet_ = std::make_unique<Worksheet>(folder_->path());
    pressurePa_ = kPa;
    chart_ = std::make_unique<TChartWindow>(*worksheet_, pressurePa_);
    chart_->resize(1150, 600);
    chart_->Show();
    chart_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(chart_.get()));
  }
  void cleanup() {
    chart_.reset();
    worksheet_.reset();
    folder_.reset();
  }

  void ctrlClickAddsTheStateUnderThePointer_data() {
    QTest::addColumn<QPointF>("at");  // fractions of the frame
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("pressurePa");
    QTest::newRow("a room state on the full chart") << QPointF(0.2, 0.4) << 1.0 << kPa;
    QTest::newRow("dry cold air near the left edge") << QPointF(0.01, 0.8) << 1.0 << kPa;
    QTest::newRow("zoomed eight times") << QPointF(0.6, 0.45) << 8.0 << kPa;
    QTest::newRow("on a plateau") << QPointF(0.2, 0.4) << 1.0 << 80000.0;
  }

  void ctrlClickAddsTheStateUnderThePointer() {
    QFETCH(QPointF, at);
    QFETCH(double, zoom);
    QFETCH(double, pressurePa);
    pressurePa_ = pressurePa;
    Chart().SetView(ZoomView(ChartView::Full(), {11.5, 50}, zoom));
    const QPoint pointer = InFrame(at.x(), at.y());
    const int steps = worksheet_->UndoStack().count();
    Click(pointer, Qt::ControlModifier);

    QCOMPARE(worksheet_->Count(), 1);
    QCOMPARE(worksheet_->UndoStack().count(), steps + 1);
    const WorksheetState& added = Row(0);
    QCOMPARE(added.pressurePa, pressurePa);
    // Its d and h are the pointer's: the state lies under it, to a millionth of a pixel.
    const ChartMapping m = Chart().Mapping();
    QVERIFY(Distance(ToQt(m.ToPlane(added.state.HumidityRatio, added.state.Enthalpy)),
                     QPointF(pointer)) < 1e-6);
    // Its recipe is mode 0 of that h and d, and it is that mode's state to the bit.
    const auto& recipe = std::get<ComputedOrigin>(added.origin);
    QCOMPARE(recipe.mode, int{EnthalpyHumidityRatio});
    QCOMPARE(recipe.first, added.state.Enthalpy);
    QCOMPARE(recipe.second, added.state.HumidityRatio);
    QVERIFY(SameBits(added.state, SolveKnownCondition(EnthalpyHumidityRatio, recipe.first,
                                                      recipe.second, pressurePa)));
    QCOMPARE(Window().StateList().StatusLine()->text(), QStringLiteral("已添加状态 1。"));
    // Drawn where it was clicked, as the newest state.
    QVERIFY(Distance(ToQt(Chart().Markers()[0].at), QPointF(pointer)) < 1e-6);

    // Its edit shows h and d as the list does, to two decimals; OK with nothing typed keeps the
    // recipe's every bit.
    TStateTable& table = *Window().StateList().Table();
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {},
                       table.visualRect(table.model()->index(0, kEnthalpyColumn)).center());
    auto* editor = dynamic_cast<TRecipeEditor*>(QApplication::activeModalWidget());
    QVERIFY(editor != nullptr);
    auto* first = editor->findChild<QLineEdit*>("RecipeFirst");
    auto* second = editor->findChild<QLineEdit*>("RecipeSecond");
    QCOMPARE(first->text(), QString::number(recipe.first, 'f', 2));
    QCOMPARE(second->text(), QString::number(recipe.second, 'f', 2));
    const ComputedOrigin before = recipe;
    QTest::mouseClick(first, Qt::LeftButton);
    QTest::keyClick(first, Qt::Key_Tab);
    QTest::mouseClick(editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    const auto& after = std::get<ComputedOrigin>(Row(0).origin);
    QCOMPARE(after.first, before.first);
    QCOMPARE(after.second, before.second);
  }

  // A state taken out of the middle, that removal undone and a rename draw again only where the
  // lines changed: the chart is still the one a fresh window draws.
  void aChangeInTheMiddleDrawsTheChartAFreshWindowDraws() {
    AddDesign();
    AddDesign();
    // Another view and back: the states' lines drawn whole, as a fresh window draws them.
    Chart().SetView(ZoomView(ChartView::Full(), {11.5, 50}, 2));
    Chart().SetView(ChartView::Full());
    QCOMPARE(PixelsUnlikeAFreshWindow(), 0);
    const QImage whole = Chart().grab().toImage();

    worksheet_->Remove({2});  // the first mix: its two dashed lines go
    QCOMPARE(PixelsUnlikeAFreshWindow(), 0);
    QVERIFY(Chart().grab().toImage() != whole);
    worksheet_->UndoStack().undo();
    QCOMPARE(PixelsUnlikeAFreshWindow(), 0);
    QCOMPARE(Chart().grab().toImage(), whole);
    worksheet_->Rename(1, "R");
    QCOMPARE(PixelsUnlikeAFreshWindow(), 0);
  }

  void ctrlClickInTheFogIsRefusedAndAPlainClickAddsNothing() {
    const ChartMapping m = Chart().Mapping();
    // 20 g/kg at the enthalpy of 15 °C air: beyond saturation.
    const QPoint fog = ToQt(m.ToPlane(20, 65.7)).toPoint();
    Click(fog, Qt::ControlModifier);
    QCOMPARE(worksheet_->Count(), 0);
    QCOMPARE(Window().StateList().StatusLine()->text(),
             QString::fromUtf8(kRelativeHumidityAboveSaturationText));
    QCOMPARE(worksheet_->UndoStack().count(), 0);
    Click(InFrame(0.2, 0.4));
    QCOMPARE(worksheet_->Count(), 0);
    // Outside the frame, in the scales' margin, Ctrl+click adds nothing either.
    const QRectF plot = ToQt(m.PlotRect());
    Click(QPoint(static_cast<int>(plot.left()) - 10, static_cast<int>(plot.bottom()) - 40),
          Qt::ControlModifier);
    QCOMPARE(worksheet_->Count(), 0);
  }

  void theTooltipFollowsThePointerOverEmptyChart() {
    const QPoint first = InFrame(0.2, 0.4);
    QHelpEvent help(QEvent::ToolTip, first, Chart().mapToGlobal(first));
    QApplication::sendEvent(&Chart(), &help);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString::fromStdString(Chart().TipAt(first)));
    QVERIFY(QToolTip::text().startsWith(QString::fromUtf8(kPointerTipText)));
    const QPoint second = InFrame(0.5, 0.2);
    const auto [widget, local] = Under(second);
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(widget->mapToGlobal(local)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QCOMPARE(QToolTip::text(), QString::fromStdString(Chart().TipAt(second)));
    QVERIFY(QToolTip::text() != QString::fromStdString(Chart().TipAt(first)));
    QToolTip::hideText();
  }

  void theWheelZoomsAboutThePointer_data() {
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<int>("notches");
    QTest::newRow("one notch in at the middle") << QPointF(0.5, 0.5) << 1;
    QTest::newRow("three notches in near a corner") << QPointF(0.2, 0.75) << 3;
    QTest::newRow("in five, then out two") << QPointF(0.65, 0.3) << 5;
  }

  void theWheelZoomsAboutThePointer() {
    QFETCH(QPointF, at);
    QFETCH(int, notches);
    const QPoint pointer = InFrame(at.x(), at.y());
    const RatioEnthalpy under = Chart().Mapping().FromPlane(FromQt(QPointF(pointer)));
    const double width = Chart().View().width;
    Wheel(pointer, notches);
    QCOMPARE(Chart().View().width, width / std::pow(1.25, notches));
    QVERIFY(Distance(ToQt(Chart().Mapping().ToPlane(under)), QPointF(pointer)) < 1e-6);
    if (notches == 5) {
      Wheel(pointer, -2);
      QVERIFY(std::fabs(Chart().View().width - width / std::pow(1.25, 3)) < 1e-9);
      QVERIFY(Distance(ToQt(Chart().Mapping().ToPlane(under)), QPointF(pointer)) < 1e-6);
    }
    // The lines are the view's at once, and so are the labels, laid out for them; the picture is
    // the one a fresh window draws of the view.
    QCOMPARE(Chart().Lines().view, Chart().View());
    const ChartLabelLayout& labels = Chart().Labels();
    const ChartLabelLayout expected = LayoutChartLabels(
        Chart().Mapping(), Chart().Lines(), Chart().DrawnPressurePa(), Chart().Markers(),
        FromQt(QRectF(Chart().rect())), Chart().LabelMeasure(), {}, Chart().Links());
    QCOMPARE(labels.labels.size(), expected.labels.size());
    for (std::size_t i = 0; i < labels.labels.size(); ++i) {
      QVERIFY(labels.labels[i].text == expected.labels[i].text);
      QVERIFY(labels.labels[i].box == expected.labels[i].box);
    }
    QCOMPARE(PixelsUnlikeAFreshWindow(), 0);
  }

  void aMiddleDragOrASpaceDragMovesTheChart() {
    AddDesign();
    const QPoint middle = InFrame(0.5, 0.5);
    Wheel(middle, 6);
    for (const bool space : {false, true}) {
      const QPoint from = InFrame(0.4, 0.6);
      const QPoint to = from + QPoint(90, -60);
      const RatioEnthalpy grabbed = Chart().Mapping().FromPlane(FromQt(QPointF(from)));
      const int count = worksheet_->Count();
      if (space) {
        Click(InFrame(0.9, 0.1));  // the chart takes the keys once clicked
        QCOMPARE(QApplication::focusWidget(), &Chart());
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Space);
        Drag(Qt::LeftButton, from, to);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
      } else {
        Drag(Qt::MiddleButton, from, to);
      }
      // The point grabbed is under the pointer where it let go; nothing was added or selected.
      QVERIFY2(Distance(ToQt(Chart().Mapping().ToPlane(grabbed)), QPointF(to)) < 1e-6,
               space ? "Space" : "middle button");
      QCOMPARE(worksheet_->Count(), count);
      QCOMPARE(PixelsUnlikeAFreshWindow(), 0);
    }
    // Space let go: a left drag moves nothing.
    const ChartView before = Chart().View();
    Drag(Qt::LeftButton, InFrame(0.4, 0.6), InFrame(0.6, 0.4));
    QCOMPARE(Chart().View(), before);
  }

  void homeAndTheButtonsShowTheFullChartOrTheStates() {
    AddDesign();
    Wheel(InFrame(0.5, 0.5), 4);
    QVERIFY(!(Chart().View() == ChartView::Full()));
    // Home, once the chart has the keys.
    Click(InFrame(0.95, 0.05));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QCOMPARE(Chart().View(), ChartView::Full());

    // 适合状态: every state in the frame, none on its border, with room around them, closer
    // than the full chart.
    QCOMPARE(Window().FitStatesButton()->text(), QString::fromUtf8(kFitStatesText));
    QTest::mouseClick(Window().FitStatesButton(), Qt::LeftButton);
    QVERIFY(Chart().View().Zoom() > 2);
    const QRectF plot = ToQt(Chart().Mapping().PlotRect());
    for (const ChartMarker& marker : Chart().Markers()) {
      QVERIFY2(!marker.outside, marker.label.c_str());
      const QPointF at = ToQt(marker.at);
      QVERIFY2(plot.adjusted(20, 20, -20, -20).contains(at), marker.label.c_str());
    }
    QCOMPARE(PixelsUnlikeAFreshWindow(), 0);

    // 全图.
    QCOMPARE(Window().FullChartButton()->text(), QString::fromUtf8(kFullChartText));
    QTest::mouseClick(Window().FullChartButton(), Qt::LeftButton);
    QCOMPARE(Chart().View(), ChartView::Full());
    // With no state drawn, 适合状态 shows the full chart.
    worksheet_->Clear();
    Wheel(InFrame(0.5, 0.5), 2);
    QTest::mouseClick(Window().FitStatesButton(), Qt::LeftButton);
    QCOMPARE(Chart().View(), ChartView::Full());
  }

  void theViewIsRememberedWithTheGeometry() {
    const QString settings = QDir(folder_->path()).filePath("nimbrel.conf");
    Window().RememberGeometryIn(settings);
    Wheel(InFrame(0.3, 0.6), 3);
    Drag(Qt::MiddleButton, InFrame(0.5, 0.5), InFrame(0.45, 0.55));
    const ChartView view = Chart().View();
    chart_.reset();
    TChartWindow again(*worksheet_, pressurePa_);
    QCOMPARE(again.Chart().View(), ChartView::Full());
    again.RememberGeometryIn(settings);
    QCOMPARE(again.Chart().View(), view);
  }

  // A new window opens on its states, every one inside the frame with room around it, closer
  // than the full chart; Home shows the full chart, and the window says so. A design added while
  // another corner is in view is brought into view; one added inside the view leaves it be.
  void aNewWindowOpensOnItsStatesAndAddedStatesComeIntoView() {
    AddDesign();
    chart_.reset();
    chart_ = std::make_unique<TChartWindow>(*worksheet_, pressurePa_);
    chart_->resize(1150, 600);
    chart_->Show();
    chart_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(chart_.get()));
    const auto allInside = [this] {
      const QRectF plot = ToQt(Chart().Mapping().PlotRect());
      for (const ChartMarker& marker : Chart().Markers()) {
        if (marker.outside || !plot.adjusted(20, 20, -20, -20).contains(ToQt(marker.at))) {
          return false;
        }
      }
      return true;
    };
    QVERIFY(Chart().View().Zoom() > 2);
    QVERIFY(allInside());
    QVERIFY(Window().findChild<QLabel*>("ChartHint")->text().contains("Home"));
    QVERIFY(Window().FullChartButton()->toolTip().contains("Home"));
    Click(InFrame(0.95, 0.05));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QCOMPARE(Chart().View(), ChartView::Full());

    // Far from the design, in the winter corner: a second design comes into view with the first.
    Chart().SetView(ZoomView(ChartView::Full(), {0.5, -25}, 6));
    QVERIFY(!allInside());
    AddDesign();
    QVERIFY(allInside());
    // Zoomed closer on the design, a state added inside the view leaves the view as it is.
    Wheel(InFrame(0.5, 0.5), 1);
    const ChartView zoomed = Chart().View();
    Click(InFrame(0.5, 0.5), Qt::ControlModifier);
    QCOMPARE(worksheet_->Count(), 11);
    QCOMPARE(Chart().View(), zoomed);
  }

  // Wheel notches in and out over a crowd of states: a state's label leaves its side only when
  // that side no longer has room at the new zoom (a marker's room, a newer state's label, the
  // value box or the window's edge is there); the window paints what a copy of the chart paints.
  void labelsKeepTheirSideBetweenWheelNotches() {
    for (int i = 0; i < 6; ++i) AddDesign();
    Chart().SetView(ChartView::Full());
    QApplication::processEvents();
    std::vector<ChartLabel> before = Chart().Labels().labels;
    std::vector<PlaneRect> beforeRooms = Chart().Labels().markerBoxes;
    for (const int notches : {1, 1, 1, -1, 1, -1, -1, 1}) {
      Wheel(InFrame(0.55, 0.45), notches);
      const ChartLabelLayout& after = Chart().Labels();
      const QRectF window = QRectF(Chart().rect());
      for (const ChartLabel& was : before) {
        if (was.kind != ChartLabelKind::State || was.leader) continue;
        const ChartLabel* now = nullptr;
        for (const ChartLabel& l : after.labels) {
          if (l.kind == ChartLabelKind::State && l.text == was.text) now = &l;
        }
        if (now == nullptr) continue;
        // The box on the label's old side, beside its marker's room now.
        const PlaneRect& wasRoom = beforeRooms[was.source];
        const PlaneRect& room = after.markerBoxes[now->source];
        // A state that left the frame is marked by an arrow with a room of its own size.
        if (room.width != wasRoom.width) continue;
        const QRectF oldBox =
            ToQt(was.box).translated(room.left - wasRoom.left, room.top - wasRoom.top);
        if (ToQt(now->box) == oldBox) continue;
        bool taken = !window.contains(oldBox) || Chart().ValueBoxRect().intersects(oldBox);
        for (const PlaneRect& marker : after.markerBoxes) {
          taken = taken || ToQt(marker).intersects(oldBox);
        }
        for (const ChartLabel& l : after.labels) {
          if (l.kind == ChartLabelKind::State && l.source > now->source) {
            taken = taken || ToQt(l.box).intersects(oldBox);
          }
        }
        QVERIFY2(taken, was.text.c_str());
      }
      before = after.labels;
      beforeRooms = after.markerBoxes;
    }
    QVERIFY(Chart().Labels().labels.size() > 10);
    // What the window shows is what its copy shows.
    QImage copy(Chart().size(), QImage::Format_ARGB32_Premultiplied);
    copy.fill(Qt::white);
    {
      QPainter painter(&copy);
      PaintChart(painter, QRectF(Chart().rect()), Chart().Drawing());
    }
    const ChartLabelLayout& shown = Chart().Labels();
    const ChartLabelLayout again = LayoutChartLabels(
        Chart().Mapping(), Chart().Lines(), Chart().DrawnPressurePa(), Chart().Markers(),
        FromQt(QRectF(Chart().rect())), Chart().LabelMeasure(), {FromQt(Chart().ValueBoxRect())},
        Chart().Links(), Chart().Drawing().labelPlaces);
    QCOMPARE(again.labels.size(), shown.labels.size());
    for (std::size_t i = 0; i < shown.labels.size(); ++i) {
      QVERIFY(again.labels[i].box == shown.labels[i].box);
    }
  }

  // A design of all fresh air puts its mix on the outdoor air: both names stand at the spot.
  void statesOnOneSpotShowAllTheirNames() {
    worksheet_->AddComputed(AirAt(34, 0.6), kPa);
    worksheet_->AddComputed(AirAt(26, 0.55), kPa);
    worksheet_->Rename(0, "W");
    worksheet_->Rename(1, "N");
    worksheet_->AddComputed(AirAt(34, 0.6), kPa);
    worksheet_->Rename(2, "C");
    QApplication::processEvents();
    QStringList names;
    for (const ChartLabel& label : Chart().Labels().labels) {
      if (label.kind == ChartLabelKind::State) names << QString::fromStdString(label.text);
    }
    names.sort();
    QCOMPARE(names, QStringList({"N", "W, C"}));
  }

  // In a small window the list and panel give way to the chart, and the newest state's values
  // stand where they cover no state.
  void inASmallWindowTheValueBoxKeepsOutOfTheStatesWay() {
    AddDesign();
    Window().resize(640, 420);
    QApplication::processEvents();
    QCOMPARE(Window().size(), QSize(640, 420));
    // The list and the panel gave way: the chart has three fifths of the width.
    const int handle = Window().findChild<QSplitter*>("ChartSplitter")->handleWidth();
    QVERIFY(QRectF(Chart().rect()).width() >= 0.6 * (640 - handle) - 1);
    const int listWidth = Window().StateList().width();
    const QRectF box = Chart().ValueBoxRect();
    QVERIFY(!box.isEmpty());
    QVERIFY(QRectF(Chart().rect()).contains(box));
    for (const ChartMarker& marker : Chart().Markers()) {
      // A disc reaches 6 pixels at most.
      QVERIFY2(!box.adjusted(-6, -6, 6, 6).contains(ToQt(marker.at)), marker.label.c_str());
    }
    // Made wide again, the window gives the list its room back.
    Window().resize(1150, 600);
    QApplication::processEvents();
    QVERIFY(Window().StateList().width() > listWidth);
    QCOMPARE(Window().StateList().width() +
                 Window().findChild<QSplitter*>("ChartSplitter")->handleWidth(),
             430);
  }

  // Texts grow with the chart: on a large screen the labels are larger than at the window's first
  // size, and the layout is measured in those fonts.
  void theTextsGrowWithTheChart() {
    AddDesign();
    const auto stateLabelHeight = [this] {
      for (const ChartLabel& label : Chart().Labels().labels) {
        if (label.kind == ChartLabelKind::State) return label.box.height;
      }
      return 0.0;
    };
    QApplication::processEvents();
    const double small = stateLabelHeight();
    QVERIFY(small > 0);
    Window().resize(2400, 1300);
    QApplication::processEvents();
    const double scale = ChartTextScale(FromQt(QRectF(Chart().rect())));
    QVERIFY2(scale > 1.3, qPrintable(QString::number(scale)));
    const double large = stateLabelHeight();
    QVERIFY2(large > 1.25 * small, qPrintable(QString::number(large / small)));
    QCOMPARE(PixelsUnlikeAFreshWindow(), 0);
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::ChartViewTest)
#include "chart_view_test.moc"
