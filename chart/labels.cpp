// SPDX-License-Identifier: MIT
#include "chart/labels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calc/number_text.hpp"
#include "calc/report.hpp"
#include "psychro/psychro.hpp"

namespace nimbrel {

namespace {

// Room around the frame for the scales at the texts' design size: the temperatures on the left,
// d below, the title above, the enthalpies of the isenthalps that leave on the right.
constexpr double kLeftMargin = 46;
constexpr double kTopMargin = 30;
constexpr double kRightMargin = 34;
constexpr double kBottomMargin = 40;

// The frame's width (pixels) up to which the texts keep their design size, and the most they
// grow.
constexpr double kDesignFrameWidth = 520;
constexpr double kMostTextScale = 2;

// Half the side of the square a marker covers: the newest state's disc has a radius of 5.5
// pixels and a pen around it, and the ring around a selected state reaches 8 pixels out, drawn
// over the labels, so no label may come closer; the arrowhead of a state outside the frame is up
// to 14 long.
constexpr double kDiscHalf = 8;
constexpr double kArrowHalf = 14;
// How far a leader line keeps from another state's marker: the newest state's disc with its pen
// reaches 6.1 pixels.
constexpr double kLeaderClearance = 6.5;
// Markers this close (pixels) are drawn on one spot.
constexpr double kSameSpot = 1;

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

  void Keep(ChartLabelKind kind, std::string text, const PlaneRect& box, std::size_t source,
            bool leader = false, StateLabelPlace place = {}) {
    occupied_.Take(box);
    layout_.labels.push_back({kind, std::move(text), box, source, leader, place});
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

// The square of the distance (pixels²) between two points. The layout only compares distances
// with a clearance, which the squares do as well without a square root: in a crowd of thousands
// of states these comparisons are most of the layout's work.
double SquaredDistance(PlanePoint a, PlanePoint b) {
  const PlanePoint d = a - b;
  return d.x * d.x + d.y * d.y;
}

// The square of the distance (pixels²) from `point` to the segment from a to b.
double SquaredDistanceToSegment(PlanePoint point, PlanePoint a, PlanePoint b) {
  const PlanePoint ab = b - a;
  const double length2 = ab.x * ab.x + ab.y * ab.y;
  double f = length2 > 0 ? ((point.x - a.x) * ab.x + (point.y - a.y) * ab.y) / length2 : 0;
  f = std::clamp(f, 0.0, 1.0);
  return SquaredDistance(point, a + ab * f);
}

// Where the segment from the centre of `room` to `to` (outside it) leaves it.
PlanePoint LeavingRoom(const PlaneRect& room, PlanePoint to) {
  const PlanePoint from = room.Centre();
  const PlanePoint along = to - from;
  double f = 1;
  if (along.x != 0) f = std::min(f, room.width / 2 / std::fabs(along.x));
  if (along.y != 0) f = std::min(f, room.height / 2 / std::fabs(along.y));
  return from + along * f;
}

// The places tried for a label of `size` around the room `room` of its marker, best first: the
// corners beside it (above right first, where a reader looks first), the middles of its sides,
// then the same a step of one text height farther out, and two steps; those farther out with a
// leader.
// A label kept from an earlier layout tries its own side first, nearest ring first out to the
// ring it stood in, and only then the others in their usual order.
struct LabelPlace {
  PlaneRect box;
  bool leader;
  StateLabelPlace place;
};

constexpr int kSides = 8;
constexpr int kRings = 3;

LabelPlace PlaceAround(const PlaneRect& room, TextSize size, StateLabelPlace place) {
  const PlaneRect r = room.Grown(size.height * place.ring);
  const PlanePoint centre = r.Centre();
  PlaneRect box;
  switch (place.side) {
    case 0:
      box = BoxAt(r.TopRight(), size, -1, 1);
      break;
    case 1:
      box = BoxAt(r.TopLeft(), size, 1, 1);
      break;
    case 2:
      box = BoxAt({r.Right(), r.Bottom()}, size, -1, -1);
      break;
    case 3:
      box = BoxAt(r.BottomLeft(), size, 1, -1);
      break;
    case 4:
      box = BoxAt({r.Right(), centre.y}, size, -1, 0);
      break;
    case 5:
      box = BoxAt({r.left, centre.y}, size, 1, 0);
      break;
    case 6:
      box = BoxAt({centre.x, r.top}, size, 0, 1);
      break;
    default:
      box = BoxAt({centre.x, r.Bottom()}, size, 0, -1);
      break;
  }
  return {box, place.ring > 0, place};
}

std::vector<LabelPlace> PlacesAround(const PlaneRect& room, TextSize size,
                                     const StateLabelPlace* kept) {
  std::vector<LabelPlace> places;
  if (kept != nullptr && kept->side >= 0 && kept->side < kSides) {
    for (int ring = 0; ring <= std::min(kept->ring, kRings - 1); ++ring) {
      places.push_back(PlaceAround(room, size, {kept->side, ring}));
    }
  }
  for (int ring = 0; ring < kRings; ++ring) {
    for (int side = 0; side < kSides; ++side) {
      places.push_back(PlaceAround(room, size, {side, ring}));
    }
  }
  return places;
}

// The markers filed by the cell of kPointCell pixels they lie in, so that those near a point or a
// short segment are found without going through every marker: checking each state's label
// against every other state grew with the square of their number, and took most of a second
// for a list of ten thousand.
class PointGrid {
 public:
  void Add(std::size_t index, PlanePoint at) {
    cells_[Key(Cell(at.x), Cell(at.y))].push_back(index);
  }

  // Whether `test` holds for one of the markers filed in a cell that `area`, grown by a pixel,
  // reaches into: every marker inside `area` is among those tried, also where rounding puts a
  // point on its edge into the next cell.
  template <class Test>
  bool AnyIn(const PlaneRect& area, Test&& test) const {
    const std::int64_t left = Cell(area.left - 1);
    const std::int64_t right = Cell(area.Right() + 1);
    const std::int64_t top = Cell(area.top - 1);
    const std::int64_t bottom = Cell(area.Bottom() + 1);
    for (std::int64_t row = top; row <= bottom; ++row) {
      for (std::int64_t column = left; column <= right; ++column) {
        const auto found = cells_.find(Key(column, row));
        if (found == cells_.end()) continue;
        for (const std::size_t i : found->second) {
          if (test(i)) return true;
        }
      }
    }
    return false;
  }

 private:
  static constexpr double kPointCell = 16;  // pixels
  // A marker's place is a point of the window or of its frame's border, so the cells stay far
  // inside the range clamped to.
  static std::int64_t Cell(double v) {
    return static_cast<std::int64_t>(std::clamp(std::floor(v / kPointCell), -1e6, 1e6));
  }
  static std::int64_t Key(std::int64_t column, std::int64_t row) {
    return (row + (1 << 21)) * (std::int64_t{1} << 22) + (column + (1 << 21));
  }
  std::unordered_map<std::int64_t, std::vector<std::size_t>> cells_;
};

// Places the label `text` of marker n at the first free place around its room (its kept place
// first), with a leader that passes over no other drawn marker; false when there is none.
bool PlaceStateLabel(Placer& placer, const std::vector<ChartMarker>& markers,
                     const std::vector<PlaneRect>& markerBoxes, const PointGrid& drawn,
                     std::size_t n, const std::string& text, const KeptLabelPlaces& kept) {
  const ChartMarker& marker = markers[n];
  const TextSize size = placer.Measure(text, ChartLabelKind::State);
  const auto keptPlace = kept.find(text);
  for (const LabelPlace& place :
       PlacesAround(markerBoxes[n], size, keptPlace != kept.end() ? &keptPlace->second : nullptr)) {
    if (!placer.Occupied().IsFree(place.box)) continue;
    if (place.leader) {
      // A leader that passed over another state would point at it as well. Inside its own
      // marker's room it may: in a crowd the neighbours lie there.
      const PlanePoint end = NearestPointOf(place.box, marker.at);
      const PlanePoint start = LeavingRoom(markerBoxes[n], end);
      const PlaneRect near{std::min(start.x, end.x) - kLeaderClearance,
                           std::min(start.y, end.y) - kLeaderClearance,
                           std::fabs(end.x - start.x) + 2 * kLeaderClearance,
                           std::fabs(end.y - start.y) + 2 * kLeaderClearance};
      const bool crosses = drawn.AnyIn(near, [&](std::size_t m) {
        return m != n && SquaredDistanceToSegment(markers[m].at, start, end) <
                             kLeaderClearance * kLeaderClearance;
      });
      if (crosses) continue;
    }
    placer.Keep(ChartLabelKind::State, text, place.box, n, place.leader, place.place);
    return true;
  }
  return false;
}

void PlaceStateLabels(Placer& placer, const std::vector<ChartMarker>& markers,
                      const std::vector<PlaneRect>& markerBoxes, const KeptLabelPlaces& kept) {
  // Every marker drawn, for the leaders' check; and those newer than the one being placed.
  PointGrid drawn;
  PointGrid newer;
  for (std::size_t m = 0; m < markers.size(); ++m) {
    if (!markers[m].hidden) drawn.Add(m, markers[m].at);
  }
  // The newest state matters most to the user: it is placed first.
  for (std::size_t n = markers.size(); n-- > 0;) {
    const ChartMarker& marker = markers[n];
    if (marker.hidden) continue;
    // A state on the very spot of a newer one is drawn under it, out of sight: the label there is
    // the newer one's.
    const bool covered = newer.AnyIn(
        PlaneRect{marker.at.x - kSameSpot, marker.at.y - kSameSpot, 2 * kSameSpot, 2 * kSameSpot},
        [&](std::size_t m) {
          return SquaredDistance(markers[m].at, marker.at) < kSameSpot * kSameSpot;
        });
    newer.Add(n, marker.at);
    if (covered) {
      placer.Drop();
      continue;
    }
    // The states under it on its spot are named with it, in the list's order, so none is lost
    // from sight: a design with all fresh air puts its mix on the outdoor air ("W, C").
    std::vector<std::size_t> spot;
    drawn.AnyIn(
        PlaneRect{marker.at.x - kSameSpot, marker.at.y - kSameSpot, 2 * kSameSpot, 2 * kSameSpot},
        [&](std::size_t m) {
          if (m < n && SquaredDistance(markers[m].at, marker.at) < kSameSpot * kSameSpot) {
            spot.push_back(m);
          }
          return false;
        });
    std::sort(spot.begin(), spot.end());
    std::string text;
    for (const std::size_t m : spot) text += markers[m].label + ", ";
    text += marker.label;
    // Where a pile's names all together find no room, the newest's own name stands for it.
    bool placed = PlaceStateLabel(placer, markers, markerBoxes, drawn, n, text, kept);
    if (!placed && !spot.empty()) {
      placed = PlaceStateLabel(placer, markers, markerBoxes, drawn, n, marker.label, kept);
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

// A scale's number as its labels write it: whole, or with one decimal where the step is finer.
std::string ScaleNumber(double value, double step) {
  return FormatFixed(value, 8, step < 1 ? 1 : 0);
}

void PlaceAxisLabels(Placer& placer, const ChartMapping& m, const ChartLines& lines,
                     double pressurePa, const PlaneRect& window) {
  const PlaneRect plot = m.PlotRect();
  const ChartView& view = m.View();
  const ChartSteps& steps = lines.steps;
  const double scale = ChartTextScale(window);
  const double gap = 6 * scale;
  const auto place = [&placer](ChartLabelKind kind, const std::string& text, PlanePoint anchor,
                               int alignX, int alignY, std::size_t source) {
    placer.PlaceOrDrop(kind, text, BoxAt(anchor, placer.Measure(text, kind), alignX, alignY),
                       source);
  };
  place(ChartLabelKind::Title, "焓湿图    " + PressureText(pressurePa),
        {plot.Centre().x, plot.top - gap}, 0, 1, 0);
  // The axes' names before their numbers: a scale reads without one of its numbers, not without
  // its name.
  {
    // Above the temperatures, ending where they end; in a narrow window, from the window's edge.
    const std::string text = "t [℃]";
    const TextSize size = placer.Measure(text, ChartLabelKind::Title);
    PlaneRect box = BoxAt({plot.left - gap, plot.top - gap}, size, 1, 1);
    if (!placer.Occupied().IsFree(box)) {
      box = BoxAt({window.left + 2, plot.top - gap}, size, -1, 1);
    }
    placer.PlaceOrDrop(ChartLabelKind::Title, text, box, 1);
  }
  place(ChartLabelKind::Title, "含湿量 d [g/kg干空气]",
        {plot.Centre().x, plot.Bottom() + 21 * scale}, 0, -1, 2);
  place(ChartLabelKind::Title, "焓 h [kJ/kg干空气]", {plot.Right() - gap, plot.Bottom() - gap}, 1,
        1, 3);
  // Dry bulb: at the left end of every labelled isotherm that enters through the left edge.
  for (std::size_t i = 0; i < lines.isotherms.size(); ++i) {
    const ChartCurve& c = lines.isotherms[i];
    if (!IsMultipleOf(c.value, steps.isothermLabel) || c.points.front().ratio != view.left) {
      continue;
    }
    place(ChartLabelKind::Isotherm, ScaleNumber(c.value, steps.isothermLabel),
          m.ToPlane(c.points.front()) - PlanePoint{gap, 0}, 1, 0, i);
  }
  // Humidity ratio: below the frame at every labelled d in view; the source is d in tenths of a
  // g/kg.
  for (const double d : MultiplesBetween(view.left, view.Right(), steps.ratioLabel)) {
    const double x = plot.left + m.PixelsPerRatio() * (d - view.left);
    place(ChartLabelKind::Ratio, ScaleNumber(d, steps.ratioLabel), {x, plot.Bottom() + gap}, 0, -1,
          static_cast<std::size_t>(std::lround(d * 10)));
  }
  // Every labelled enthalpy where its isenthalp ends: right of the frame when it leaves there,
  // else below the saturation curve, in the fog region where nothing else is drawn.
  for (std::size_t i = 0; i < lines.isenthalps.size(); ++i) {
    const ChartCurve& c = lines.isenthalps[i];
    if (c.points.size() < 2 || !IsMultipleOf(c.value, steps.isenthalpLabel)) continue;
    const PlanePoint end = m.ToPlane(c.points.back());
    const std::string text = ScaleNumber(c.value, steps.isenthalpLabel);
    if (end.x >= plot.Right() - 0.5) {
      place(ChartLabelKind::Isenthalp, text, end + PlanePoint{4 * scale, 0}, -1, 0, i);
    } else if (end.y < plot.Bottom() - 12 * scale) {
      place(ChartLabelKind::Isenthalp, text, end + PlanePoint{4 * scale, 3 * scale}, -1, -1, i);
    }
  }
}

// Each link's text centred on its line: halfway along first, then at points stepping out toward
// a quarter and three quarters of the way, inside the frame.
void PlaceLinkLabels(Placer& placer, const ChartMapping& m, const std::vector<ChartMarker>& markers,
                     const std::vector<ChartLink>& links) {
  const PlaneRect plot = m.PlotRect();
  constexpr double kAlong[] = {0.5, 0.4, 0.6, 0.3, 0.7, 0.25, 0.75};
  std::vector<const ChartLink*> placed;
  // Two links that share a state and carry the same ε lie on one line through that state: its
  // text is written once.
  const auto repeats = [&placed](const ChartLink& link) {
    return std::any_of(placed.begin(), placed.end(), [&link](const ChartLink* other) {
      return other->label == link.label && (other->from == link.from || other->from == link.to ||
                                            other->to == link.from || other->to == link.to);
    });
  };
  for (std::size_t i = 0; i < links.size(); ++i) {
    const ChartLink& link = links[i];
    if (link.label.empty() || link.from >= markers.size() || link.to >= markers.size()) continue;
    if (repeats(link)) continue;
    const PlanePoint from = markers[link.from].at;
    const PlanePoint to = markers[link.to].at;
    const TextSize size = placer.Measure(link.label, ChartLabelKind::Link);
    for (const double f : kAlong) {
      const PlaneRect box = BoxAt(from + (to - from) * f, size, 0, 0);
      if (placer.Occupied().IsFree(box, plot)) {
        placer.Keep(ChartLabelKind::Link, link.label, box, i);
        placed.push_back(&link);
        break;
      }
    }
    if (placed.empty() || placed.back() != &link) placer.Drop();
  }
}

}  // namespace

double ChartTextScale(const PlaneRect& window) {
  const double frame =
      std::min(window.width - kLeftMargin - kRightMargin,
               (window.height - kTopMargin - kBottomMargin) / ChartMapping::Shape());
  if (!(frame > kDesignFrameWidth)) return 1;
  return std::min(kMostTextScale, std::sqrt(frame / kDesignFrameWidth));
}

PlaneRect ChartPlotArea(const PlaneRect& window) {
  const double scale = ChartTextScale(window);
  return {window.left + kLeftMargin * scale, window.top + kTopMargin * scale,
          std::max(0.0, window.width - (kLeftMargin + kRightMargin) * scale),
          std::max(0.0, window.height - (kTopMargin + kBottomMargin) * scale)};
}

PlanePoint NearestPointOf(const PlaneRect& box, PlanePoint point) {
  return {std::clamp(point.x, box.left, box.Right()), std::clamp(point.y, box.top, box.Bottom())};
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
                                   const std::vector<ChartLink>& links,
                                   const KeptLabelPlaces& kept) {
  ChartLabelLayout layout;
  Placer placer(window, measure, layout);
  layout.markerBoxes.reserve(markers.size());
  for (const ChartMarker& marker : markers) {
    layout.markerBoxes.push_back(marker.hidden ? PlaneRect{} : MarkerBox(marker));
    if (!marker.hidden) placer.Occupied().Take(layout.markerBoxes.back());
  }
  for (const PlaneRect& box : keepClear) placer.Occupied().Take(box);
  PlaceStateLabels(placer, markers, layout.markerBoxes, kept);
  PlaceHumidityLabels(placer, mapping, lines);
  PlaceAxisLabels(placer, mapping, lines, pressurePa, window);
  PlaceLinkLabels(placer, mapping, markers, links);
  return layout;
}

void KeepLabelPlaces(const ChartLabelLayout& layout, KeptLabelPlaces& kept) {
  for (const ChartLabel& label : layout.labels) {
    if (label.kind == ChartLabelKind::State) kept[label.text] = label.place;
  }
}

}  // namespace nimbrel
