// SPDX-License-Identifier: MIT
#pragma once
// The states drawn on the h–d chart: each with the pressure it was computed at and its name,
// where each one lands on the chart, and the texts that name and describe it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "calc/solver.hpp"
#include "chart/geometry.hpp"
#include "chart/mapping.hpp"

namespace nimbrel {

// One state on the chart: the state, the total pressure it was computed at, and its name.
struct ChartState {
  MoistAirState state;
  double pressurePa = 0;  // Pa
  std::string name;       // empty: the chart labels the state with its number
  bool drawn = true;      // false: the chart leaves the state out (it cannot be computed now)
};

// Where a state is drawn.
struct ChartMarker {
  int number = 0;        // 1 for the first state of the list
  std::string label;     // the state's name, or its number when it has none
  PlanePoint at;         // the state's place, or the point of the frame nearest to it
  bool outside = false;  // the state lies outside the frame and is marked on its border
  PlanePoint direction;  // outside: where the state lies from `at` (each part −1, 0 or 1)
  bool hidden = false;   // a state that is not drawn: no marker, no label, no tooltip
};

// The states in order, placed by `mapping`: inside the frame at their (d, h), outside it on the
// nearest point of its border with the direction in which they lie.
std::vector<ChartMarker> PlaceMarkers(const ChartMapping& mapping,
                                      const std::vector<ChartState>& states);

// The index of the marker nearest to `point` within `radius` pixels, the newest of markers drawn
// on one spot; nothing when none is that close.
std::optional<std::size_t> NearestMarker(const std::vector<ChartMarker>& markers, PlanePoint point,
                                         double radius);

// The values of a state, one per line, as the tooltip and the newest state's label show them:
// t, φ, d and h, each written as the report writes it (two decimals, the program's decimal
// mark).
std::vector<std::string> StateValueLines(const MoistAirState& state);

// The tooltip of `marker` for `state`: "状态 <label>", with "（在图示范围外）" for a marker on the
// border, then the value lines, joined by line breaks.
std::string StateTip(const ChartMarker& marker, const MoistAirState& state);

// Where the newest state's value box of `width` × `height` pixels goes: at one of the four
// corners beside the last marker or, out of the way, at one of the corners of `window`: the first
// of those that covers the fewest markers and lines between consecutive markers, moved inside
// `window` (2 pixels from its edges where it fits).
// `markers` must not be empty.
PlaneRect ValueBoxPlace(double width, double height, const std::vector<ChartMarker>& markers,
                        const PlaneRect& window);

}  // namespace nimbrel
