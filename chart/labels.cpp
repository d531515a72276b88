// SPDX-License-Identifier: MIT
#include "chart/labels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "calc/report.hpp"
#include "psychro/psychro.hpp"

namespace nimbrel {

namespace {

// Room around the frame for the scales: the temperatures on the left, d below, the title above,
// the enthalpies of the isenthalps that leave on the right.
constexpr double kLeftMargin = 46;
constexpr double kTopMargin = 30;
constexpr double kRightMargin = 34;
constexpr double kBottomMargin = 40;

// Half the side of the square a marker covers: the newest state's disc has a radius of 5.5
// pixels and a pen around it; the arrowhead of a state outside the frame is up to 14 long.
constexpr double kDiscHalf = 7;
constexpr double kArrowHalf = 14;

// Where along the stretch of a humidity curve inside the frame its label is wanted, as a fraction
// of that stretch's length from its lower-left end. Part-way up, the curves are far enough apart
// for a label each, and the labels fall in a band across the chart rather than in one corner.
constexpr double kHumidityLabelAt = 0.62;

// The placed boxes, checked for room. The boxes are filed in a grid of square cells, each cell
// listing the boxes that reach into it, so a check looks only at the boxes near the one checked:
// the humidity labels try hundreds of places along their curves, and with a few hundred states on
// the chart a plain list made the layout cost milliseconds.
class Occupancy {
 public:
  explicit Occupancy(const PlaneRect& bounds)
      : bounds_(bounds),
        columns_(CellCount(bounds.width)),
        rows_(CellCount(bounds.height)),
        cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {}

  bool IsFree(const PlaneRect& box, const PlaneRect& within) const {
    if (box.left < within.left || box.top < within.top || box.Right() > within.Right() ||
        box.Bottom() > within.Bottom()) {
      return false;
    }
    const Cells c = CellsOf(box);
    for (int row = c.firstRow; row <= c.lastRow; ++row) {
      for (int column = c.firstColumn; column <= c.lastColumn; ++column) {
        for (const std::size_t i : cells_[Index(column, row)]) {
          if (Overlap(box, boxes_[i])) return false;
        }
      }
    }
    return true;
  }
  bool IsFree(const PlaneRect& box) const { return IsFree(box, bounds_); }
  void Take(const PlaneRect& box) {
    const std::size_t i = boxes_.size();
    boxes_.push_back(box);
    const Cells c = CellsOf(box);
    for (int row = c.firstRow; row <= c.lastRow; ++row) {
      for (int column = c.firstColumn; column <= c.lastColumn; ++column) {
        cells_[Index(column, row)].push_back(i);
      }
    }
  }

 private:
  static constexpr double kCell = 32;  // pixels

  struct Cells {
    int firstColumn, lastColumn, firstRow, lastRow;
  };

  static int CellCount(double length) {
    return std::max(1, static_cast<int>(std::ceil(std::max(0.0, length) / kCell)));
  }
  // The cells a box reaches into. A box beyond the bounds (room kept clear may reach past them)
  // is filed in the border cells: no box checked lies outside the bounds, so the border cells are
  // where it can meet one.
  Cells CellsOf(const PlaneRect& box) const {
    const auto column = [this](double x) {
      return std::clamp(static_cast<int>(std::floor((x - bounds_.left) / kCell)), 0, columns_ - 1);
    };
    const auto row = [this](double y) {
      return std::clamp(static_cast<int>(std::floor((y - bounds_.top) / kCell)), 0, rows_ - 1);
    };
    return {column(box.left), column(box.Right()), row(box.top), row(box.Bottom())};
  }
  std::size_t Index(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column);
  }

  PlaneRect bounds_;
  int columns_;
  int rows_;
  std::vector<PlaneRect> boxes_;
  std::vector<std::vector<std::size_t>> cells_;
};

// A box of `size` with one of its corners or edge midpoints at `anchor`: `alignX` −1 puts its left
// edge there, 0 its middle, 1 its right edge; `alignY` likewise top, middle, bottom.
PlaneRect BoxAt(PlanePoint anchor, TextSize size, int alignX, int alignY) {
  return {anchor.x - size.width * (alignX + 1) / 2, anchor.y - size.height * (alignY + 1) / 2,
          size.width, size.height};
}

class Placer {
 public:
  Placer(const PlaneRect& window, const TextMeasure& measure, ChartLabelLayout& layout)
      : occupied_(window), measure_(measure), layout_(layout) {}

  Occupancy& Occupied() { return occupied_; }
  TextSize Measure(const std::string& text, ChartLabelKind kind) const {
    return measure_(text, kind);
  }

  void Keep(ChartLabelKind kind, std::string text, const PlaneRect& box, std::size_t source) {
    occupied_.Take(box);
    layout_.labels.push_back({kind, std::move(text), box, source});
  }

  // Places the label at `box` when that is free, or drops it.
  void PlaceOrDrop(ChartLabelKind kind, std::string text, const PlaneRect& box,
                   std::size_t source) {
    if (occupied_.IsFree(box)) {
      Keep(kind, std::move(text), box, source);
    } else {
      ++layout_.dropped;
    }
  }

  void Drop() { ++layout_.dropped; }

 private:
  Occupancy occupied_;
  const TextMeasure& measure_;
  ChartLabelLayout& layout_;
};

void PlaceStateLabels(Placer& placer, const std::vector<ChartMarker>& markers,
                      const std::vector<PlaneRect>& markerBoxes) {
  // The newest state matters most to the user: it is placed first.
  for (std::size_t n = markers.size(); n-- > 0;) {
    const ChartMarker& marker = markers[n];
    if (marker.hidden) continue;
    const TextSize size = placer.Measure(marker.label, ChartLabelKind::State);
    const PlaneRect& room = markerBoxes[n];
    // Above right, as a reader looks for it first, then the other corners of the marker.
    const PlaneRect candidates[] = {
        BoxAt(room.TopRight(), size, -1, 1), BoxAt(room.TopLeft(), size, 1, 1),
        BoxAt({room.Right(), room.Bottom()}, size, -1, -1), BoxAt(room.BottomLeft(), size, 1, -1)};
    bool placed = false;
    for (const PlaneRect& box : candidates) {
      if (placer.Occupied().IsFree(box)) {
        placer.Keep(ChartLabelKind::State, marker.label, box, n);
        placed = true;
        break;
      }
    }
    if (!placed) placer.Drop();
  }
}

// The stretch of a curve inside the frame as plane points, with the distance along it of each.
struct Stretch {
  std::vector<PlanePoint> points;
  std::vector<double> along;  // pixels from the first point
};

Stretch InsideStretch(const ChartMapping& m, const ChartCurve& curve) {
  const PlaneRect plot = m.PlotRect();
  Stretch s;
  for (const RatioEnthalpy& p : curve.points) {
    const PlanePoint at = m.ToPlane(p);
    if (!plot.Contains(at)) {
      // The curves climb steadily, so once they have been inside and leave, they do not return.
      if (!s.points.empty()) break;
      continue;
    }
    s.along.push_back(s.points.empty() ? 0.0 : s.along.back() + Distance(s.points.back(), at));
    s.points.push_back(at);
  }
  return s;
}

// The point `distance` pixels along the stretch.
PlanePoint PointAlong(const Stretch& s, double distance) {
  const auto next = std::lower_bound(s.along.begin(), s.along.end(), distance);
  if (next == s.along.begin()) return s.points.front();
  if (next == s.along.end()) return s.points.back();
  const auto i = static_cast<std::size_t>(next - s.along.begin());
  const double span = s.along[i] - s.along[i - 1];
  const double f = span > 0 ? (distance - s.along[i - 1]) / span : 0;
  return s.points[i - 1] + (s.points[i] - s.points[i - 1]) * f;
}

void PlaceHumidityLabels(Placer& placer, const ChartMapping& m, const ChartLines& lines) {
  const PlaneRect plot = m.PlotRect();
  for (std::size_t i = 0; i < lines.humidityCurves.size(); ++i) {
    const ChartCurve& curve = lines.humidityCurves[i];
    const Stretch s = InsideStretch(m, curve);
    if (s.points.size() < 2) {
      if (!curve.points.empty()) placer.Drop();
      continue;
    }
    const std::string text = std::to_string(std::lround(curve.value * 100)) + "%";
    const TextSize size = placer.Measure(text, ChartLabelKind::Humidity);
    const double length = s.along.back();
    const double wanted = length * kHumidityLabelAt;
    // Candidates every few pixels along the curve, tried outwards from the wanted place.
    const double step = std::max(3.0, length / 400);
    bool placed = false;
    for (double offset = 0; offset <= length && !placed; offset += step) {
      const double tries[] = {wanted + offset, wanted - offset};
      for (std::size_t k = 0; k < (offset == 0 ? 1u : 2u); ++k) {
        const double distance = tries[k];
        if (distance < 0 || distance > length) continue;
        const PlaneRect box = BoxAt(PointAlong(s, distance), size, 0, 0);
        if (placer.Occupied().IsFree(box, plot)) {
          placer.Keep(ChartLabelKind::Humidity, text, box, i);
          placed = true;
          break;
        }
      }
    }
    if (!placed) placer.Drop();
  }
}

void PlaceAxisLabels(Placer& placer, const ChartMapping& m, const ChartLines& lines,
                     double pressurePa, const PlaneRect& window) {
  const PlaneRect plot = m.PlotRect();
  const auto place = [&placer](ChartLabelKind kind, const std::string& text, PlanePoint anchor,
                               int alignX, int alignY, std::size_t source) {
    placer.PlaceOrDrop(kind, text, BoxAt(anchor, placer.Measure(text, kind), alignX, alignY),
                       source);
  };
  place(ChartLabelKind::Title, "焓湿图    " + PressureText(pressurePa),
        {plot.Centre().x, plot.top - 6}, 0, 1, 0);
  // The axes' names before their numbers: a scale reads without one of its numbers, not without
  // its name.
  {
    // Above the temperatures, ending where they end; in a narrow window, from the window's edge.
    const std::string text = "t [℃]";
    const TextSize size = placer.Measure(text, ChartLabelKind::Title);
    PlaneRect box = BoxAt({plot.left - 6, plot.top - 6}, size, 1, 1);
    if (!placer.Occupied().IsFree(box)) box = BoxAt({window.left + 2, plot.top - 6}, size, -1, 1);
    placer.PlaceOrDrop(ChartLabelKind::Title, text, box, 1);
  }
  place(ChartLabelKind::Title, "含湿量 d [g/kg干空气]", {plot.Centre().x, plot.Bottom() + 21}, 0,
        -1, 2);
  place(ChartLabelKind::Title, "焓 h [kJ/kg干空气]", {plot.Right() - 6, plot.Bottom() - 6}, 1, 1,
        3);
  // Dry bulb: at the left end of every fifth isotherm.
  for (std::size_t i = 0; i < lines.isotherms.size(); ++i) {
    const double t = lines.isotherms[i].value;
    if (std::fmod(std::fabs(t), 5.0) != 0) continue;
    const PlanePoint at = m.ToPlane(0.0, EnthalpyFromRatio(t, 0.0));
    place(ChartLabelKind::Isotherm, std::to_string(std::lround(t)), at - PlanePoint{6, 0}, 1, 0, i);
  }
  // Humidity ratio: every fifth g/kg below the frame.
  for (int d = 0; d <= static_cast<int>(ChartMapping::kMaxRatio); d += 5) {
    const double x = plot.left + m.PixelsPerRatio() * d;
    place(ChartLabelKind::Ratio, std::to_string(d), {x, plot.Bottom() + 6}, 0, -1,
          static_cast<std::size_t>(d));
  }
  // Every tenth kJ/kg where its isenthalp ends: right of the frame when it leaves there, else
  // below the saturation curve, in the fog region where nothing else is drawn.
  for (std::size_t i = 0; i < lines.isenthalps.size(); ++i) {
    const ChartCurve& c = lines.isenthalps[i];
    if (c.points.size() < 2 || std::fmod(std::fabs(c.value), 10.0) != 0) continue;
    const PlanePoint end = m.ToPlane(c.points.back());
    const std::string text = std::to_string(std::lround(c.value));
    if (end.x >= plot.Right() - 0.5) {
      place(ChartLabelKind::Isenthalp, text, end + PlanePoint{4, 0}, -1, 0, i);
    } else if (end.y < plot.Bottom() - 12) {
      place(ChartLabelKind::Isenthalp, text, end + PlanePoint{4, 3}, -1, -1, i);
    }
  }
}

// Each link's text centred on its line: halfway along first, then at points stepping out toward
// a quarter and three quarters of the way, inside the frame.
void PlaceLinkLabels(Placer& placer, const ChartMapping& m, const std::vector<ChartMarker>& markers,
                     const std::vector<ChartLink>& links) {
  const PlaneRect plot = m.PlotRect();
  constexpr double kAlong[] = {0.5, 0.4, 0.6, 0.3, 0.7, 0.25, 0.75};
  for (std::size_t i = 0; i < links.size(); ++i) {
    const ChartLink& link = links[i];
    if (link.label.empty() || link.from >= markers.size() || link.to >= markers.size()) continue;
    const PlanePoint from = markers[link.from].at;
    const PlanePoint to = markers[link.to].at;
    const TextSize size = placer.Measure(link.label, ChartLabelKind::Link);
    bool placed = false;
    for (const double f : kAlong) {
      const PlaneRect box = BoxAt(from + (to - from) * f, size, 0, 0);
      if (placer.Occupied().IsFree(box, plot)) {
        placer.Keep(ChartLabelKind::Link, link.label, box, i);
        placed = true;
        break;
      }
    }
    if (!placed) placer.Drop();
  }
}

}  // namespace

PlaneRect ChartPlotArea(const PlaneRect& window) {
  return {window.left + kLeftMargin, window.top + kTopMargin,
          std::max(0.0, window.width - kLeftMargin - kRightMargin),
          std::max(0.0, window.height - kTopMargin - kBottomMargin)};
}

PlaneRect MarkerBox(const ChartMarker& marker) {
  const double half = marker.outside ? kArrowHalf : kDiscHalf;
  return {marker.at.x - half, marker.at.y - half, 2 * half, 2 * half};
}

bool Overlap(const PlaneRect& a, const PlaneRect& b) {
  return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

ChartLabelLayout LayoutChartLabels(const ChartMapping& mapping, const ChartLines& lines,
                                   double pressurePa, const std::vector<ChartMarker>& markers,
                                   const PlaneRect& window, const TextMeasure& measure,
                                   const std::vector<PlaneRect>& keepClear,
                                   const std::vector<ChartLink>& links) {
  ChartLabelLayout layout;
  Placer placer(window, measure, layout);
  layout.markerBoxes.reserve(markers.size());
  for (const ChartMarker& marker : markers) {
    layout.markerBoxes.push_back(marker.hidden ? PlaneRect{} : MarkerBox(marker));
    if (!marker.hidden) placer.Occupied().Take(layout.markerBoxes.back());
  }
  for (const PlaneRect& box : keepClear) placer.Occupied().Take(box);
  PlaceStateLabels(placer, markers, layout.markerBoxes);
  PlaceHumidityLabels(placer, mapping, lines);
  PlaceAxisLabels(placer, mapping, lines, pressurePa, window);
  PlaceLinkLabels(placer, mapping, markers, links);
  return layout;
}

}  // namespace nimbrel
