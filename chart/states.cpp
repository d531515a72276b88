// SPDX-License-Identifier: MIT
#include "chart/states.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "calc/number_text.hpp"

namespace nimbrel {
namespace {

// A value as the report writes it: FormatFixed, two decimals.
std::string Value(long double value) { return FormatFixed(value, 8, 2); }

// −1, 0 or 1: where `value` lies from the interval [low, high].
double Side(double value, double low, double high) {
  return value < low ? -1 : value > high ? 1 : 0;
}

}  // namespace

std::vector<ChartMarker> PlaceMarkers(const ChartMapping& mapping,
                                      const std::vector<ChartState>& states) {
  const PlaneRect plot = mapping.PlotRect();
  std::vector<ChartMarker> markers;
  markers.reserve(states.size());
  int number = 0;
  for (const ChartState& s : states) {
    const PlanePoint at = mapping.ToPlane(s.state.HumidityRatio, s.state.Enthalpy);
    ChartMarker marker;
    marker.number = ++number;
    marker.label = s.name.empty() ? std::to_string(number) : s.name;
    marker.direction = {Side(at.x, plot.left, plot.Right()), Side(at.y, plot.top, plot.Bottom())};
    marker.outside = marker.direction.x != 0 || marker.direction.y != 0;
    marker.at = {std::clamp(at.x, plot.left, plot.Right()),
                 std::clamp(at.y, plot.top, plot.Bottom())};
    marker.hidden = !s.drawn;
    markers.push_back(std::move(marker));
  }
  return markers;
}

std::optional<std::size_t> NearestMarker(const std::vector<ChartMarker>& markers, PlanePoint point,
                                         double radius) {
  std::optional<std::size_t> nearest;
  double best = radius;
  // From the newest back, so the newest of markers drawn on one spot wins.
  for (std::size_t i = markers.size(); i-- > 0;) {
    if (markers[i].hidden) continue;
    const double distance = Distance(markers[i].at, point);
    if (distance <= best && (!nearest || distance < best)) {
      nearest = i;
      best = distance;
    }
  }
  return nearest;
}

std::vector<std::string> StateValueLines(const MoistAirState& s) {
  return {"t = " + Value(s.DryBulbTemp) + " ℃",
          "φ = " + Value(static_cast<long double>(s.RelativeHumidity) * 100.0L) + " %",
          "d = " + Value(s.HumidityRatio) + " g/kg", "h = " + Value(s.Enthalpy) + " kJ/kg"};
}

std::string StateTip(const ChartMarker& marker, const MoistAirState& state) {
  std::string text = "状态 " + marker.label + (marker.outside ? "（在图示范围外）" : "");
  for (const std::string& line : StateValueLines(state)) {
    text += '\n';
    text += line;
  }
  return text;
}

PlaneRect ValueBoxPlace(double width, double height, const std::vector<ChartMarker>& markers,
                        const PlaneRect& window) {
  const PlanePoint at = markers.back().at;
  const double gapX = 14;
  const double gapY = 10;
  // Beside the newest state first; where every place beside it covers states (a small chart, a
  // crowded corner), out of the way in a corner of the window.
  const std::array<PlaneRect, 8> candidates = {
      PlaneRect{at.x + gapX, at.y - gapY - height, width, height},
      PlaneRect{at.x + gapX, at.y + gapY, width, height},
      PlaneRect{at.x - gapX - width, at.y - gapY - height, width, height},
      PlaneRect{at.x - gapX - width, at.y + gapY, width, height},
      PlaneRect{window.Right() - width, window.top, width, height},
      PlaneRect{window.left, window.top, width, height},
      PlaneRect{window.Right() - width, window.Bottom() - height, width, height},
      PlaneRect{window.left, window.Bottom() - height, width, height}};
  PlaneRect best;
  int bestCovered = std::numeric_limits<int>::max();
  for (PlaneRect box : candidates) {
    box.left = std::clamp(box.left, window.left + 2,
                          std::max(window.left + 2, window.Right() - 2 - box.width));
    box.top = std::clamp(box.top, window.top + 2,
                         std::max(window.top + 2, window.Bottom() - 2 - box.height));
    const PlaneRect guard = box.Grown(6);
    int covered = 0;
    // A place no better than the best so far is given up as soon as that shows: the first best
    // is kept either way, and with thousands of states most places are given up early.
    for (std::size_t i = 0; i < markers.size() && covered < bestCovered; ++i) {
      if (markers[i].hidden) continue;
      if (guard.Contains(markers[i].at)) covered += 4;
      // The process line, sampled: a box across it hides where the process went. Its samples lie
      // within the line's bounding box, so a line whose box misses the guard has none inside.
      if (i == 0 || markers[i - 1].hidden) continue;
      const PlanePoint a = markers[i - 1].at;
      const PlanePoint b = markers[i].at;
      if (std::max(a.x, b.x) < guard.left || std::min(a.x, b.x) > guard.Right() ||
          std::max(a.y, b.y) < guard.top || std::min(a.y, b.y) > guard.Bottom()) {
        continue;
      }
      for (int k = 1; k < 16; ++k) {
        if (guard.Contains(a + (b - a) * (k / 16.0))) ++covered;
      }
    }
    if (covered < bestCovered) {
      best = box;
      bestCovered = covered;
    }
  }
  return best;
}

}  // namespace nimbrel
