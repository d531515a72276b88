// SPDX-License-Identifier: MIT
#pragma once
// The chart view: the widget the h–d chart (焓湿图) is drawn in, with the worksheet's states, and
// everything the pointer and the keys do to it there (zoom, pan, hover, Ctrl+click, the context
// menu). The numbers and the geometry live in chart/; the view converts its places to Qt's types,
// paints them and answers the pointer. Its own pixels are the chart's: the chart's area is the
// whole widget, from (0, 0).

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <string>
#include <vector>

#include "chart/chart.hpp"
#include "render/chart_export.hpp"
#include "render/chart_painter.hpp"
#include "render/chart_pictures.hpp"

class QContextMenuEvent;
class QMouseEvent;
class QWheelEvent;

namespace nimbrel {

class TStateList;
class Worksheet;

// The tooltip over the chart where no state is near: the air at the pointer, with its values, or
// fog beyond the saturation curve, with the pointer's d and h.
inline constexpr const char* kPointerTipText = "指针处（Ctrl+单击添加此状态）";
inline constexpr const char* kFogTipText = "指针处在饱和曲线以外（雾区）";
// The chart's context menu: the picture to the clipboard, then the actions the window gives the
// view (QWidget::addAction), in their order.
inline constexpr const char* kCopyImageText = "复制图像";

// The chart at the pressure `pressurePa` refers to, with the worksheet's states (each placed by
// its own pressure) and the lines of their processes for the rows selected in `list`'s table. It
// follows the worksheet and the selection (every change draws again) and the pressure (Refresh
// when its owner changed it, and at the latest on the next paint), shows a state's values in a
// tooltip (and the values of the air at the pointer where no state is near), rings the states
// selected in the list, selects a state's row when its point is clicked, and offers 复制图像
// (ChartPicture to the clipboard) and the view's actions in its context menu.
//
// The chart moves: the wheel zooms about the pointer, a drag with the middle button or with Space
// held moves it, Home shows the full chart; lines, scales and labels are drawn for the part in
// view. It opens on the states (FitStates) and brings states added out of sight into view.
// Ctrl+click adds the state at the pointer. The view takes the keys once clicked. The worksheet,
// the pressure and the list must outlive it.
class TChartView : public QWidget {
 public:
  TChartView(Worksheet& worksheet, const double& pressurePa, TStateList& list,
             QWidget* parent = nullptr);

  // The chart's mapping at the view's present size and part of the chart in view.
  ChartMapping Mapping() const;
  // The part of the chart in view; at first the states' (StatesView).
  const ChartView& View() const { return view_; }
  // Shows `view` (as ClampView makes it): builds the lines for it and draws again, with the
  // labels laid out afresh.
  void SetView(const ChartView& view);
  // Home (and the window's 全图): the full chart.
  void ShowFullChart();
  // The window's 适合状态: the closest view with every state drawn in it and a margin around
  // them (FitView); the full chart when none is drawn. The view opens on it, and takes it again
  // when a file is opened or the list emptied, and when states are added (a design, an undone
  // removal) of which one lies outside the part in view.
  void FitStates();
  // The view FitStates shows.
  ChartView StatesView() const;
  // Ctrl+click: adds the state at `point` (view pixels, inside the frame) to the worksheet: its
  // (d, h) at the pressure in use, with the recipe of mode 0 (已知 QE,D) for that h and d, and
  // says so in the list's status line (kStateAddedText), or why not (the solver's refusal: air
  // beyond saturation, for one), changing nothing.
  void AddStateAt(const QPointF& point);

  // The lines as last built.
  const ChartLines& Lines() const { return lines_; }
  // The one sentence the chart shows instead of itself when the pressure in use lies outside
  // what it draws (PressureBeyondChartText); empty when it draws.
  QString PressureNotice() const;
  // The pressure (Pa) the lines were last built for.
  double DrawnPressurePa() const { return drawnPressurePa_; }
  // The worksheet's states in order, placed on the chart at the present size.
  std::vector<ChartMarker> Markers() const;
  // The lines drawn between them (worksheet/links.hpp), for the rows selected in the list.
  std::vector<ChartLink> Links() const;
  // The tooltip text for the state drawn nearest to `point` (view pixels) within a few pixels;
  // else, over the chosen pair's ε written as ±∞ for a d that barely changed, its exact figure
  // (ExactHeatMoistureRatioTip); else, inside the frame, the air at the pointer: kPointerTipText
  // and the value lines of mode 0 for its (d, h) at the pressure in use, or kFogTipText with its
  // d and h where no such air exists; else an empty text.
  std::string TipAt(const QPointF& point) const;
  // The labels as the view paints them at its present size, pressure and states: the chart's
  // label layout measured in the chart's fonts, kept clear of the newest state's value box.
  // Worked out again only when one of those changed.
  const ChartLabelLayout& Labels() const;
  // Where the states' labels stood in the layouts so far: each keeps its place while it fits.
  const KeptLabelPlaces& LabelPlaces() const { return pictures_.KeptPlaces(); }
  // Where the newest state's value box is drawn (empty without states), as laid out with Labels.
  QRectF ValueBoxRect() const {
    Labels();
    return pictures_.Values().box;
  }
  // MeasureChartLabel at the present size's text scale (ChartTextScale), as the view lays its
  // labels out.
  TextMeasure LabelMeasure() const;

  // Rebuilds the lines when the pressure changed and draws again.
  void Refresh();
  // What the view shows, for a painter of its own (render/chart_export.hpp): the states, the
  // lines for the rows selected in the list, the pressure the lines were built for, the view,
  // the newest state marked and the selected rows ringed.
  ChartDrawing Drawing() const;
  // The chart as shown, in device pixels: what 复制图像 copies and a PNG export writes.
  QImage ChartPicture();
  // Puts ChartPicture on the clipboard.
  void CopyImage();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // SetView for the wheel and a drag: the labels keep their places while they fit.
  void MoveView(const ChartView& view);
  // FitStates when one of the drawn states of rows first…last lies outside the frame.
  void BringIntoView(int first, int last);
  // Builds the lines again when the pressure or the view is not the one they were built for.
  void FollowPressure();
  // The worksheet's states as the chart takes them.
  std::vector<ChartState> ChartStates() const;
  // Where the chart is drawn now: the view's size and pixel ratio, Mapping and the lines as last
  // built.
  ChartScene Scene() const;
  // Shows the tooltip for `at` (view pixels) at `global`, or hides the one showing when there is
  // none there (false).
  bool ShowTipAt(const QPointF& at, const QPoint& global);

  Worksheet& worksheet_;
  const double& pressurePa_;
  TStateList& list_;
  ChartView view_ = ChartView::Full();
  ChartLines lines_;
  double drawnPressurePa_ = 0;
  // The label layout and the pictures of the chart, worked out again only when the scene or the
  // worksheet's content (its states, the selection) changed.
  mutable ChartPictures pictures_;
  bool paintFailed_ = false;  // the last paint ended in an error, which has been reported
  // A move of the chart under way: where the drag began (view pixels) and the view then.
  bool panning_ = false;
  QPointF panFrom_;
  ChartView panView_;
  bool spaceHeld_ = false;  // Space is down: a drag with the left button moves the chart
};

}  // namespace nimbrel
