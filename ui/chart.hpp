// SPDX-License-Identifier: MIT
#pragma once
// The chart window: the h–d chart (焓湿图) of chart/ painted at the program's pressure, with the
// states computed in this run. The numbers and the geometry live in chart/; this window converts
// its places to Qt's types, paints them and answers the pointer.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QStaticText>
#include <string>
#include <vector>

#include "chart/chart.hpp"
#include "ui/toolkit/form.hpp"

class QContextMenuEvent;

namespace nimbrel {

inline QPointF ToQt(PlanePoint p) { return {p.x, p.y}; }
inline QRectF ToQt(const PlaneRect& r) { return {r.left, r.top, r.width, r.height}; }
inline PlanePoint FromQt(const QPointF& p) { return {p.x(), p.y()}; }
inline PlaneRect FromQt(const QRectF& r) { return {r.left(), r.top(), r.width(), r.height()}; }

// The chart window, titled "焓湿图": the chart at the pressure `pressurePa` refers to, with the
// history's states. It follows the history (Refresh on every change) and the pressure (Refresh
// when its owner changed it, and at the latest on the next paint), shows a state's values in a
// tooltip and offers "复制图像" (the picture to the clipboard) in its context menu. It takes the
// history's listener while it lives, so the history and the pressure must outlive it.
class TChartWindow : public TForm {
 public:
  TChartWindow(ChartHistory& history, const double& pressurePa, QWidget* parent = nullptr);
  ~TChartWindow() override;

  // The chart's mapping at the window's present size.
  ChartMapping Mapping() const;
  // The lines as last built.
  const ChartLines& Lines() const { return lines_; }
  // The pressure (Pa) the lines were last built for.
  double DrawnPressurePa() const { return drawnPressurePa_; }
  // The history's states in order, placed on the chart at the present size.
  std::vector<ChartMarker> Markers() const;
  // The tooltip text for the state drawn nearest to `point` (window pixels) within a few pixels,
  // or an empty text.
  std::string TipAt(const QPointF& point) const;
  // The labels as the window paints them at its present size, pressure and states: the chart's
  // label layout measured in the window's fonts, kept clear of the newest state's value box. Worked
  // out again only when one of those changed.
  const ChartLabelLayout& Labels() const;
  // Where the newest state's value box is drawn (empty without states), as laid out with Labels.
  QRectF ValueBoxRect() const {
    Labels();
    return labels_.valueBox;
  }
  // The size in pixels of a label's text in the window's font for its kind.
  static TextSize MeasureLabel(const std::string& text, ChartLabelKind kind);

  // Rebuilds the lines when the pressure changed and draws again.
  void Refresh();
  // Puts the picture of the chart on the clipboard.
  void CopyImage();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Builds the lines again when the pressure is not the one they were built for.
  void FollowPressure();
  // The lines, the frame and the ticks at the present size and pressure, drawn again only when
  // one of them changed.
  const QImage& Background();
  // The background with the states and every label of `layout` drawn over it, drawn again only
  // when the layout was worked out again. Only the newest state's value box is drawn over it at
  // each paint.
  const QImage& Picture(const ChartLabelLayout& layout);

  // The label layout, its texts prepared for drawing, and what it was worked out for.
  struct LabelCache {
    bool valid = false;
    QSize size;
    double pressurePa = 0;
    std::vector<ChartMarker> markers;
    ChartLabelLayout layout;
    std::vector<QStaticText> texts;       // one per label, in the layout's order
    std::vector<std::string> valueLines;  // the newest state's value box: its lines
    QRectF valueBox;                      // and its place; empty without states
    QImage picture;  // the background with the process, the markers and the labels; null: to draw
  };

  ChartHistory& history_;
  const double& pressurePa_;
  ChartLines lines_;
  double drawnPressurePa_ = 0;
  mutable LabelCache labels_;
  QImage background_;
  double backgroundPressurePa_ = 0;
  bool paintFailed_ = false;  // the last paint ended in an error, which has been reported
};

}  // namespace nimbrel
