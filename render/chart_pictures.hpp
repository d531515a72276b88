// SPDX-License-Identifier: MIT
#pragma once
// The chart window's picture caches. A frame of the chart is one picture copied to the screen and
// a few things drawn over it (the newest state, the selection's rings, the value box); that
// picture is built in layers, each drawn again only when what it shows changed:
//   - the background: the chart's lines, frame and ticks, per size, pixel ratio, view and pressure;
//   - the states' layer: the background with the lines between the states; when the list only
//     grew, the new lines are added to it as it is, and the layer from before the last addition
//     is kept so that taking that addition back swaps the two;
//   - the picture: the states' layer with the chosen pair's line, the discs and every label.
// The label layout (chart/labels.hpp) is kept with its texts measured and prepared, per scene
// and content. The pictures are allocated once per size and overwritten in place.

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QStaticText>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "chart/chart.hpp"
#include "render/chart_painter.hpp"

class QPainter;

namespace nimbrel {

// Where and how the chart is drawn: the window's size and pixel ratio, the chart's area in it,
// the mapping of that area at the view in use, and the lines built for that view at the pressure
// pressurePa (Pa). `lines` must outlive the pictures' next Update.
struct ChartScene {
  QSize size;
  qreal ratio = 1;
  QRectF area;
  ChartMapping mapping;
  const ChartLines* lines = nullptr;
  double pressurePa = 0;
};

// What the chart shows of the worksheet: its states in order and the lines between them
// (WorksheetLinks, with the chosen pair's).
struct ChartContent {
  std::vector<ChartState> states;
  std::vector<ChartLink> links;
};

// One line of the states' layer: from one state's place to another's, drawn as `kind` draws.
struct LinkSegment {
  PlanePoint from;
  PlanePoint to;
  ChartLinkKind kind = ChartLinkKind::Process;
  friend bool operator==(const LinkSegment&, const LinkSegment&) = default;
};

class ChartPictures {
 public:
  // The worksheet or the selection changed: the next Update takes the content again.
  void ContentChanged() { contentTaken_ = false; }

  // Brings the markers, the links, the value box and the label layout up to date for `scene`,
  // calling `content` only when ContentChanged was called since it was last taken. Labels are
  // measured with MeasureChartLabel. Nothing is drawn here.
  void Update(const ChartScene& scene, const std::function<ChartContent()>& content);

  // As of the last Update: the states' markers, the links, the newest state's value box, the
  // label layout with its texts prepared, and the texts' scale (ChartTextScale of the area).
  const std::vector<ChartMarker>& Markers() const { return markers_; }
  const std::vector<ChartLink>& Links() const { return links_; }
  const ValueBox& Values() const { return values_; }
  const ChartLabelLayout& Layout() const { return layout_; }
  PreparedLabels Labels() const { return {layout_, texts_, values_.scale}; }
  // Where the states' labels stood in the layouts so far (KeepLabelPlaces): each layout lets a
  // label keep its place while it fits, so labels stay put as the chart is zoomed or resized.
  const KeptLabelPlaces& KeptPlaces() const { return kept_; }
  // The next layout places every label afresh.
  void ForgetPlaces() {
    kept_.clear();
    layoutValid_ = false;
  }

  // The picture of the last Update's scene: background, lines, discs and labels, in device
  // pixels at the scene's ratio, of the window's size (the chart's area in its place).
  const QImage& Picture();
  // The same drawn line by line and text by text on `painter` (an SVG or PDF export).
  void DrawScalable(QPainter& painter) const;

 private:
  // The scene the layout was worked out for (the lines by their view and pressure).
  struct SceneKey {
    QSize size;
    qreal ratio = 1;
    QRectF area;
    ChartView view;
    double pressurePa = 0;
    bool operator==(const SceneKey& o) const {
      return size == o.size && ratio == o.ratio && area == o.area && view == o.view &&
             pressurePa == o.pressurePa;
    }
  };

  const QImage& Background();
  const QImage& StatesLayer();

  std::optional<ChartScene> scene_;  // the last Update's
  // The content as last taken.
  bool contentTaken_ = false;
  std::vector<ChartState> states_;
  std::vector<ChartLink> allLinks_;

  // The layout and what it was worked out for.
  bool layoutValid_ = false;
  SceneKey layoutKey_;
  std::vector<ChartMarker> markers_;
  std::vector<ChartLink> links_;
  ValueBox values_;
  ChartLabelLayout layout_;
  KeptLabelPlaces kept_;
  std::vector<QStaticText> texts_;                         // one per label, in the layout's order
  std::unordered_map<std::string, QStaticText> prepared_;  // the same by kind, size and text

  // The background and what it was drawn for.
  QImage background_;
  SceneKey backgroundKey_;
  std::uint64_t backgroundVersion_ = 0;  // counts every drawing of the background

  // The states' layer: the markers and links (sorted, without their texts and without the chosen
  // pair's) drawn over which background; the same before the last addition, and after it once
  // that addition has been taken back (beforeBackgroundVersion 0 when the last change was not an
  // addition; the memory is kept).
  QImage layer_;
  std::uint64_t layerVersion_ = 0;  // counts every change of the layer
  std::uint64_t layerBackgroundVersion_ = 0;
  std::vector<ChartMarker> layerMarkers_;
  std::vector<ChartLink> layerLinks_;
  std::vector<LinkSegment> layerSegments_;  // what those draw; the layer's pixels follow from it
  QImage before_;
  std::uint64_t beforeBackgroundVersion_ = 0;
  std::vector<ChartMarker> beforeMarkers_;
  std::vector<ChartLink> beforeLinks_;
  std::vector<LinkSegment> beforeSegments_;

  // The picture: drawn again when the layout or the states' layer changed.
  QImage picture_;
  bool pictureDrawn_ = false;
  std::uint64_t pictureLayerVersion_ = 0;
};

}  // namespace nimbrel
