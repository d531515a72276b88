#pragma once
// The h–d chart (焓湿图) of moist air, drawn as Chinese HVAC practice draws it: humidity ratio d
// on the horizontal axis, lines of constant enthalpy oblique at 135° to it, dry-bulb isotherms
// almost level and fanning out to the right, relative-humidity curves from 10 % to 100 %. Every
// line comes from the relations of psychro/ at the program's atmospheric pressure; the states the
// user computes in this run are plotted on it, the newest with its values.
//
//   ChartMapping    (d, h) to the window's plane and back; pure arithmetic, no widget
//   ChartLines      the isotherms, humidity curves and isenthalps in (d, h) for one pressure
//   ChartHistory    the states computed in this run and the pressure; owned by the main window
//   TChartWindow    the window that draws them

#include <QPointF>
#include <QRectF>
#include <functional>
#include <string>
#include <vector>

#include "calc/solver.hpp"
#include "ui/toolkit/form.hpp"

class QContextMenuEvent;
class QMenu;

namespace nimbrel {

// A point of the chart: humidity ratio and specific enthalpy.
struct RatioEnthalpy {
  double ratio = 0;     // d, g per kg dry air
  double enthalpy = 0;  // h, kJ per kg dry air
};

// The oblique h–d construction. Enthalpy is measured along an axis skewed against the d axis: a
// point's height on screen is proportional to the skewed enthalpy
//
//   e = h − kSkew·d                          (kJ/kg; d in g/kg)
//
// and its horizontal place to d:
//
//   x = left + s·d                           y = bottom − (s / kSkew)·(e − kBottomSkewedEnthalpy)
//
// with s the pixels per g/kg. A step Δd along a line of constant h moves s·Δd to the right and
// s·Δd down, so every isenthalp runs down-right at 45°, at 135° to the d axis. kSkew is 2.5
// kJ/kg per g/kg, the latent heat of the vapour in a gram: with it the 0 °C isotherm
// (h = 2.5·d) is level and the warmer ones rise gently to the right as on a printed chart, and
// since both axes share s the chart keeps its shape at every window size.
//
// The chart spans d from 0 to kMaxRatio, and vertically from the −20 °C isotherm at d = 0 to the
// 50 °C isotherm at d = kMaxRatio (the highest point of that isotherm in the frame).
class ChartMapping {
 public:
  static constexpr double kMaxRatio = 40.0;     // g/kg
  static constexpr double kMinDryBulb = -20.0;  // °C
  static constexpr double kMaxDryBulb = 50.0;   // °C
  static constexpr double kSkew = 2.5;          // kJ/kg per g/kg
  // The skewed enthalpy (kJ/kg) of the frame's bottom and top edges.
  static double BottomSkewedEnthalpy();
  static double TopSkewedEnthalpy();

  // The largest chart of this shape that fits in `area` (pixels), centred in it, its width a
  // whole number of pixels and at least one.
  explicit ChartMapping(const QRectF& area);

  // The frame of the chart: d = 0 on its left edge, d = kMaxRatio on its right.
  QRectF PlotRect() const { return plot_; }
  // Pixels per g/kg along d.
  double PixelsPerRatio() const { return scale_; }

  // The place of (d, h) on the plane. Values beyond ±1e9 are taken as ±1e9 first, so every state
  // has a finite place (far outside the frame).
  QPointF ToPlane(double ratio, double enthalpy) const;
  QPointF ToPlane(const RatioEnthalpy& point) const { return ToPlane(point.ratio, point.enthalpy); }
  // The (d, h) at a point of the plane; the exact inverse of ToPlane.
  RatioEnthalpy FromPlane(const QPointF& point) const;

 private:
  QRectF plot_;
  double scale_ = 1;  // pixels per g/kg
};

// One drawn line of the chart and the value it stands for.
struct ChartCurve {
  double value = 0;  // °C for an isotherm, a fraction for a humidity curve, kJ/kg for an isenthalp
  std::vector<RatioEnthalpy> points;  // in order of rising d; empty when nothing of it is drawn
};

// The lines of the chart at one pressure, inside the frame of ChartMapping. Isotherms and
// isenthalps end where they meet the saturation curve: the part beyond it is fog, where no state
// of unsaturated air lies.
struct ChartLines {
  std::vector<ChartCurve> isotherms;       // every whole °C from −20 to 50
  std::vector<ChartCurve> humidityCurves;  // 10 %, 20 %, … 100 %; the last is saturation
  std::vector<ChartCurve> isenthalps;      // every 5 kJ/kg that crosses the frame
};

// The chart's lines at total pressure `pressurePa`. A humidity curve ends where the relations
// cannot continue it: where the vapour pressure it needs reaches the total pressure (saturation
// is out of reach there, so the isotherms run on to the right edge) or a relation faults. No
// pressure makes it throw a calculation error.
ChartLines BuildChartLines(double pressurePa);

// The states computed in this run, oldest first, and the pressure the chart is drawn at. Kept in
// memory only. A listener (the chart window) hears of every change.
class ChartHistory {
 public:
  explicit ChartHistory(double pressurePa) : pressurePa_(pressurePa) {}

  double PressurePa() const { return pressurePa_; }
  // A new pressure; the listener hears of it only when it differs from the old one.
  void SetPressure(double pressurePa);
  // Appends one computed state.
  void Add(const MoistAirState& state);
  const std::vector<MoistAirState>& States() const { return states_; }

  // The one listener, called after every change; an empty one removes it. It may throw: the
  // change is made before it is called.
  void SetOnChange(std::function<void()> listener) { onChange_ = std::move(listener); }

 private:
  void Changed() const;

  double pressurePa_;
  std::vector<MoistAirState> states_;
  std::function<void()> onChange_;
};

// Where a computed state is drawn.
struct ChartMarker {
  int number = 0;        // 1 for the run's first state
  QPointF at;            // the state's place, or the point of the frame nearest to it
  bool outside = false;  // the state lies outside the frame and is marked on its border
  QPointF direction;     // outside: where the state lies from `at` (each part −1, 0 or 1)
};

// The chart window, titled "焓湿图": the chart at the history's pressure with its states. It
// follows the history (Refresh on every change), shows a state's values in a tooltip and offers
// "复制图像" (the picture to the clipboard) in its context menu. It takes the history's listener
// while it lives, so the history must outlive it.
class TChartWindow : public TForm {
 public:
  explicit TChartWindow(ChartHistory& history, QWidget* parent = nullptr);
  ~TChartWindow() override;

  // The chart's mapping at the window's present size.
  ChartMapping Mapping() const;
  // The lines as last built, for the history's pressure.
  const ChartLines& Lines() const { return lines_; }
  // The pressure (Pa) the chart is drawn at now.
  double DrawnPressurePa() const { return drawnPressurePa_; }
  // The history's states in order, placed on the chart at the present size.
  std::vector<ChartMarker> Markers() const;
  // The tooltip text for the state drawn nearest to `point` (window pixels) within a few pixels,
  // or an empty text.
  std::string TipAt(const QPointF& point) const;

  // Rebuilds the lines when the pressure changed and draws again.
  void Refresh();
  // Puts the picture of the chart on the clipboard.
  void CopyImage();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  ChartHistory& history_;
  ChartLines lines_;
  double drawnPressurePa_ = 0;
  bool paintFailed_ = false;  // the last paint ended in an error, which has been reported
};

}  // namespace nimbrel
