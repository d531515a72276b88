// SPDX-License-Identifier: MIT
#pragma once
// Where every text of the h–d chart goes: the states' labels, the relative-humidity curves'
// percentages, the scales and the titles. One greedy pass in order of importance, so a label never
// covers another label or a state's marker and never leaves the window:
//
//   1. the room of every state's marker is kept first;
//   2. the states' labels, the newest first, each at the first free place beside its marker (a
//      corner, then the middle of a side); where states crowd, a little farther out, joined to
//      its marker by a thin leader line that crosses no other marker; states on one spot share
//      one label naming them all, and a label that still fits where it stood before stays there;
//   3. the relative-humidity labels (10 % … 100 %), each centred on its own curve, at the free
//      place nearest to a point part-way along the stretch of the curve inside the frame;
//   4. the axis labels and titles: the chart's title with the pressure, the dry-bulb temperatures
//      on the left, d along the bottom, the enthalpies where the isenthalps end, the axis names;
//      for the part of the chart in view, at the steps of its lines (ChartLines::steps);
//   5. the texts of the lines between states (their ε), each centred on its line, in the order
//      the links come; a text that repeats one already placed on a line through the same state
//      (the same ε from the same state: the same line) is left out.
//
// A label that finds no free place is dropped, never drawn over another: a state's label is kept
// before a curve's, a curve's before an axis label, and those before a line's text (which the
// chart window also shows in its tool panel). The layout's distances grow with the texts
// (ChartTextScale), so it reads the same at every size.

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "chart/geometry.hpp"
#include "chart/lines.hpp"
#include "chart/links.hpp"
#include "chart/mapping.hpp"
#include "chart/states.hpp"

namespace nimbrel {

// What a label names; the window picks the font and the colour by it.
enum class ChartLabelKind {
  State,      // a state's name or number
  Humidity,   // a relative-humidity curve's percentage
  Title,      // the chart's title and the axis names
  Isotherm,   // a dry-bulb temperature (°C) on the left scale
  Ratio,      // a humidity ratio (g/kg) on the bottom scale
  Isenthalp,  // an enthalpy (kJ/kg) where its isenthalp ends
  Link,       // the text of a line between two states
};

// The size of a text in pixels as the window will draw it.
struct TextSize {
  double width = 0;
  double height = 0;
};

// Measures `text` (UTF-8) in the font the window uses for labels of `kind`.
using TextMeasure = std::function<TextSize(const std::string& text, ChartLabelKind kind)>;

// Where a state's label stands beside its marker: `side` 0 to 7 is the corner above right, above
// left, below right, below left, then the middle of the right, left, top and bottom side; `ring`
// 0 is beside the marker's room, 1 and 2 a text height or two farther out, with a leader line.
struct StateLabelPlace {
  int side = 0;
  int ring = 0;
  friend bool operator==(const StateLabelPlace&, const StateLabelPlace&) = default;
};

// The places the states' labels took in the layouts before, by the label's text. A label that
// still fits at its place keeps it, so that zooming or resizing does not make labels jump from
// one side of their state to the other.
using KeptLabelPlaces = std::unordered_map<std::string, StateLabelPlace>;

// One placed label: its text drawn with its top-left corner at box's.
struct ChartLabel {
  ChartLabelKind kind = ChartLabelKind::State;
  std::string text;
  PlaneRect box;
  // State: the index of its marker. Humidity, Isotherm, Isenthalp: the index of its curve in
  // ChartLines. Ratio: d in g/kg. Title: 0 the chart's title, 1 "t [℃]", 2 the d axis, 3 the h
  // axis. Link: the index of its link.
  std::size_t source = 0;
  // State: the label stands away from its marker, and a leader line joins them.
  bool leader = false;
  // State: where it stands beside its marker.
  StateLabelPlace place;
};

struct ChartLabelLayout {
  std::vector<ChartLabel> labels;      // the labels kept, in the order they were placed
  std::vector<PlaneRect> markerBoxes;  // the room kept for each marker, in the markers' order
  std::size_t dropped = 0;             // labels that found no free place
};

// How much larger than their design size the chart's texts are drawn in a window of `window`
// pixels: 1 up to a frame of about 520 pixels, then with the square root of the frame's width
// (a frame twice as wide has texts 1.4 times as large), at most 2. The texts grow with the chart
// so that a large one reads from a distance, but slower than it so that it does not crowd.
double ChartTextScale(const PlaneRect& window);

// The part of a window of `window` pixels given to the chart's frame; the rest is the room for the
// scales and titles around it, grown with the texts (ChartTextScale). ChartMapping fits the frame
// into it.
PlaneRect ChartPlotArea(const PlaneRect& window);

// The room (pixels) a marker covers: a disc of a few pixels inside the frame, an arrowhead on
// the border for a state outside it.
PlaneRect MarkerBox(const ChartMarker& marker);

// The labels of the chart drawn by `mapping` in a window of `window` pixels, with the lines
// `lines` (built for mapping's view) drawn at `pressurePa` (Pa, for the title) and the states'
// `markers`. Every box lies inside `window`, no two boxes overlap and none overlaps a marker's
// box or one of `keepClear` (room the window keeps for something else, such as the newest state's
// value box); a leader line crosses no marker's box but its own; the humidity labels and the
// links' texts lie inside the frame, each link's centred on a point of its line (between a
// quarter and three quarters of the way). `links` join indices of `markers` (a link naming a
// marker that does not exist is ignored). `measure` is called once per text and must not throw.
// States drawn on one spot share one label, the newest's, naming them all in the list's order
// ("W, C"). A state's label found in `kept` tries its place there first: the same side, nearest
// ring first out to the kept one; otherwise the corners beside its marker first.
ChartLabelLayout LayoutChartLabels(const ChartMapping& mapping, const ChartLines& lines,
                                   double pressurePa, const std::vector<ChartMarker>& markers,
                                   const PlaneRect& window, const TextMeasure& measure,
                                   const std::vector<PlaneRect>& keepClear = {},
                                   const std::vector<ChartLink>& links = {},
                                   const KeptLabelPlaces& kept = {});

// Records in `kept` the place of every state's label of `layout`; the others are left as they
// were, so a label dropped at one zoom takes its old place again when there is room. Laying out
// the same chart again with the result gives `layout` once more.
void KeepLabelPlaces(const ChartLabelLayout& layout, KeptLabelPlaces& kept);

// Whether two boxes share some area (touching edges do not count).
bool Overlap(const PlaneRect& a, const PlaneRect& b);

// The point of `box` nearest to `point`: where a state's leader line meets its label.
PlanePoint NearestPointOf(const PlaneRect& box, PlanePoint point);

}  // namespace nimbrel
