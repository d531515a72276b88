// SPDX-License-Identifier: MIT
#include "chart/labels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel {
namespace {

constexpr double kPressurePa = 101325;

// A fixed-width stand-in for the window's fonts: 7 pixels per Latin character, 13 per CJK one,
// 15 pixels high, plus the 2 pixels of slack the window adds.
TextSize FixedWidth(const std::string& text, ChartLabelKind /*kind*/) {
  double width = 2;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      width += 7;
    } else if (byte >= 0xC0) {  // the lead byte of a multi-byte character
      width += 13;
    }
  }
  return {width, 15};
}

const ChartLines& Lines() {
  static const ChartLines lines = BuildChartLines(kPressurePa);
  return lines;
}

ChartState At(double ratio, double enthalpy, std::string name = {}) {
  ChartState s;
  s.state.HumidityRatio = ratio;
  s.state.Enthalpy = enthalpy;
  s.pressurePa = kPressurePa;
  s.name = std::move(name);
  return s;
}

// `count` states spread over the chart and a little beyond it (so some are marked on the border),
// from a fixed pseudo-random sequence; every third pair lies close together, as a process of
// small steps does.
std::vector<ChartState> States(int count, bool named) {
  static const char* const kNames[] = {"室外 W", "房间 N", "混合 C", "表冷后 L", "送风 O"};
  std::vector<ChartState> states;
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
  };
  for (int i = 0; i < count; ++i) {
    double d = -3 + 46 * next();
    double h = -25 + 150 * next();
    if (i % 3 == 2) {
      d = states.back().state.HumidityRatio + 0.3;
      h = states.back().state.Enthalpy + 0.5;
    }
    states.push_back(At(d, h, named ? std::string(kNames[i % 5]) + std::to_string(i + 1) : ""));
  }
  return states;
}

bool Inside(const PlaneRect& box, const PlaneRect& within) {
  constexpr double kSlack = 1e-9;
  return box.left >= within.left - kSlack && box.top >= within.top - kSlack &&
         box.left + box.width <= within.left + within.width + kSlack &&
         box.top + box.height <= within.top + within.height + kSlack;
}

// Whether two boxes share area, written out here rather than taken from the code under test.
bool Share(const PlaneRect& a, const PlaneRect& b) {
  const double x = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
  const double y = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
  return x > 1e-9 && y > 1e-9;
}

struct Chart {
  PlaneRect window;
  ChartMapping mapping;
  std::vector<ChartMarker> markers;
  std::vector<ChartLink> links;
  ChartLabelLayout layout;
};

// Each state joined to the one before it, written with a text of its own as the window writes a
// process's ε.
std::vector<ChartLink> ProcessLinks(std::size_t count) {
  std::vector<ChartLink> links;
  for (std::size_t i = 1; i < count; ++i) {
    links.push_back({i - 1, i, ChartLinkKind::Process, "ε = " + std::to_string(1000 * i)});
  }
  return links;
}

Chart LayOut(double width, double height, const std::vector<ChartState>& states) {
  const PlaneRect window{0, 0, width, height};
  const ChartMapping mapping(ChartPlotArea(window));
  std::vector<ChartMarker> markers = PlaceMarkers(mapping, states);
  std::vector<ChartLink> links = ProcessLinks(markers.size());
  ChartLabelLayout layout =
      LayoutChartLabels(mapping, Lines(), kPressurePa, markers, window, FixedWidth, {}, links);
  return {window, mapping, std::move(markers), std::move(links), std::move(layout)};
}

// Every label inside the window (the humidity labels inside the frame), none over another or
// over a marker, and every marker's disc or arrow inside the room kept for it.
void ExpectLegible(const Chart& s) {
  ASSERT_EQ(s.layout.markerBoxes.size(), s.markers.size());
  for (std::size_t i = 0; i < s.markers.size(); ++i) {
    const PlanePoint at = s.markers[i].at;
    const double reach = s.markers[i].outside ? 10 : 5.5;  // the arrowhead's or disc's size
    EXPECT_TRUE(Inside({at.x - reach, at.y - reach, 2 * reach, 2 * reach}, s.layout.markerBoxes[i]))
        << "marker " << i;
  }
  const std::vector<ChartLabel>& labels = s.layout.labels;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const ChartLabel& a = labels[i];
    EXPECT_TRUE(Inside(a.box, s.window)) << a.text;
    if (a.kind == ChartLabelKind::Humidity) {
      EXPECT_TRUE(Inside(a.box, s.mapping.PlotRect())) << a.text;
    }
    if (a.kind == ChartLabelKind::State) {
      ASSERT_LT(a.source, s.markers.size());
      EXPECT_EQ(a.text, s.markers[a.source].label);
    }
    if (a.kind == ChartLabelKind::Link) {
      // Inside the frame, centred on its own line between a quarter and three quarters of the way.
      EXPECT_TRUE(Inside(a.box, s.mapping.PlotRect())) << a.text;
      ASSERT_LT(a.source, s.links.size());
      const ChartLink& link = s.links[a.source];
      EXPECT_EQ(a.text, link.label);
      const PlanePoint from = s.markers[link.from].at;
      const PlanePoint to = s.markers[link.to].at;
      const PlanePoint centre{a.box.left + a.box.width / 2, a.box.top + a.box.height / 2};
      const PlanePoint along = to - from;
      const double length2 = along.x * along.x + along.y * along.y;
      const double f = ((centre.x - from.x) * along.x + (centre.y - from.y) * along.y) / length2;
      EXPECT_GE(f, 0.25 - 1e-9) << a.text;
      EXPECT_LE(f, 0.75 + 1e-9) << a.text;
      EXPECT_LT(Distance(centre, from + along * f), 1e-6) << a.text;
    }
    for (std::size_t j = i + 1; j < labels.size(); ++j) {
      EXPECT_FALSE(Share(a.box, labels[j].box)) << a.text << " and " << labels[j].text;
    }
    for (std::size_t m = 0; m < s.markers.size(); ++m) {
      EXPECT_FALSE(Share(a.box, s.layout.markerBoxes[m])) << a.text << " over marker " << m;
    }
  }
}

std::size_t CountOf(const ChartLabelLayout& layout, ChartLabelKind kind) {
  return static_cast<std::size_t>(
      std::count_if(layout.labels.begin(), layout.labels.end(),
                    [kind](const ChartLabel& l) { return l.kind == kind; }));
}

const ChartLabel* Find(const ChartLabelLayout& layout, ChartLabelKind kind, std::size_t source) {
  for (const ChartLabel& l : layout.labels) {
    if (l.kind == kind && l.source == source) return &l;
  }
  return nullptr;
}

// The distance (pixels) from `point` to the curve as drawn: its points mapped and joined.
double DistanceToCurve(const ChartMapping& m, const ChartCurve& curve, PlanePoint point) {
  double best = 1e300;
  for (std::size_t i = 1; i < curve.points.size(); ++i) {
    const PlanePoint a = m.ToPlane(curve.points[i - 1]);
    const PlanePoint b = m.ToPlane(curve.points[i]);
    const PlanePoint ab = b - a;
    const double length2 = ab.x * ab.x + ab.y * ab.y;
    double f = length2 > 0 ? ((point.x - a.x) * ab.x + (point.y - a.y) * ab.y) / length2 : 0;
    f = std::clamp(f, 0.0, 1.0);
    best = std::min(best, Distance(point, a + ab * f));
  }
  return best;
}

struct Size {
  const char* name;
  double width;
  double height;
};
// From the chart window's smallest size to a 4K screen.
constexpr Size kSizes[] = {{"smallest window", 240, 200},
                           {"default window", 720, 560},
                           {"full HD", 1920, 1080},
                           {"4K", 3840, 2160}};

TEST(LayoutChartLabels, NoLabelOverlapsAnotherOrAMarkerAndAllStayInTheWindow) {
  for (const Size& size : kSizes) {
    for (const int count : {0, 1, 10, 200}) {
      for (const bool named : {false, true}) {
        SCOPED_TRACE(std::string(size.name) + ", " + std::to_string(count) + " states" +
                     (named ? " with names" : ""));
        const Chart s = LayOut(size.width, size.height, States(count, named));
        ExpectLegible(s);
      }
    }
  }
}

// A process's text is the least of the labels: it goes on its line where that is free, after every
// state, curve and scale label has its place, so it never pushes one of those out.
TEST(LayoutChartLabels, ProcessTextsGoOnTheirLinesAfterEveryOtherLabel) {
  const std::vector<ChartState> states = States(200, true);
  const PlaneRect window{0, 0, 720, 560};
  const ChartMapping mapping(ChartPlotArea(window));
  const std::vector<ChartMarker> markers = PlaceMarkers(mapping, states);
  const ChartLabelLayout without =
      LayoutChartLabels(mapping, Lines(), kPressurePa, markers, window, FixedWidth);
  const ChartLabelLayout with = LayoutChartLabels(mapping, Lines(), kPressurePa, markers, window,
                                                  FixedWidth, {}, ProcessLinks(markers.size()));
  ASSERT_GE(with.labels.size(), without.labels.size());
  for (std::size_t i = 0; i < without.labels.size(); ++i) {
    EXPECT_EQ(with.labels[i].text, without.labels[i].text);
    EXPECT_EQ(with.labels[i].box, without.labels[i].box) << with.labels[i].text;
  }
  EXPECT_GT(CountOf(with, ChartLabelKind::Link), 0u);
  EXPECT_EQ(with.labels.size() + with.dropped, without.labels.size() + without.dropped + 199);

  // Two states far apart: the text sits halfway along their line. A link to a marker that does
  // not exist is left out.
  const std::vector<ChartMarker> two = PlaceMarkers(mapping, {At(5, 20), At(25, 80)});
  const ChartLabelLayout pair = LayoutChartLabels(
      mapping, Lines(), kPressurePa, two, window, FixedWidth, {},
      {{0, 1, ChartLinkKind::EpsilonLine, "ε = 3000"}, {0, 7, ChartLinkKind::Process, "ε = 1"}});
  const ChartLabel* text = Find(pair, ChartLabelKind::Link, 0);
  ASSERT_NE(text, nullptr);
  const PlanePoint middle = two[0].at + (two[1].at - two[0].at) * 0.5;
  EXPECT_LT(Distance({text->box.left + text->box.width / 2, text->box.top + text->box.height / 2},
                     middle),
            1e-9);
  EXPECT_EQ(Find(pair, ChartLabelKind::Link, 1), nullptr);
}

TEST(LayoutChartLabels, WithRoomEveryScaleAndCurveIsLabelled) {
  for (const Size& size : {kSizes[1], kSizes[2], kSizes[3]}) {
    SCOPED_TRACE(size.name);
    const Chart s = LayOut(size.width, size.height, {});
    EXPECT_EQ(CountOf(s.layout, ChartLabelKind::Humidity), 10u);
    EXPECT_EQ(CountOf(s.layout, ChartLabelKind::Isotherm), 15u);  // −20 … 50 °C by 5
    EXPECT_EQ(CountOf(s.layout, ChartLabelKind::Ratio), 9u);      // 0 … 40 g/kg by 5
    EXPECT_EQ(CountOf(s.layout, ChartLabelKind::Title), 4u);
  }
}

TEST(LayoutChartLabels, HumidityLabelsLieOnTheirCurvesSpreadAcrossTheChart) {
  for (const Size& size : kSizes) {
    for (const int count : {0, 10}) {
      SCOPED_TRACE(std::string(size.name) + ", " + std::to_string(count) + " states");
      const Chart s = LayOut(size.width, size.height, States(count, true));
      const PlaneRect plot = s.mapping.PlotRect();
      int inTopRightCorner = 0;
      for (const ChartLabel& l : s.layout.labels) {
        if (l.kind != ChartLabelKind::Humidity) continue;
        const ChartCurve& curve = Lines().humidityCurves[l.source];
        EXPECT_EQ(l.text, std::to_string(std::lround(curve.value * 100)) + "%");
        EXPECT_LT(DistanceToCurve(s.mapping, curve, l.box.Centre()), 1.0) << l.text;
        const PlanePoint c = l.box.Centre();
        if (c.x > plot.left + 0.75 * plot.width && c.y < plot.top + 0.25 * plot.height) {
          ++inTopRightCorner;
        }
      }
      EXPECT_LE(inTopRightCorner, 2);
    }
  }
}

TEST(LayoutChartLabels, AHumidityLabelMovesAlongItsCurveAroundAState) {
  const Chart clear = LayOut(720, 560, {});
  const ChartLabel* fifty = Find(clear.layout, ChartLabelKind::Humidity, 4);
  ASSERT_NE(fifty, nullptr);
  ASSERT_EQ(fifty->text, "50%");
  // A state right where the 50 % label was.
  const RatioEnthalpy under = clear.mapping.FromPlane(fifty->box.Centre());
  const Chart moved = LayOut(720, 560, {At(under.ratio, under.enthalpy, "送风 O")});
  ExpectLegible(moved);
  const ChartLabel* again = Find(moved.layout, ChartLabelKind::Humidity, 4);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->box, fifty->box);
  EXPECT_LT(DistanceToCurve(moved.mapping, Lines().humidityCurves[4], again->box.Centre()), 1.0);
  EXPECT_NE(Find(moved.layout, ChartLabelKind::State, 0), nullptr);
}

TEST(LayoutChartLabels, ALabelWithNoRoomIsDroppedRatherThanDrawnOver) {
  struct Case {
    const char* name;
    std::vector<ChartState> states;
    ChartLabelKind kind;
    std::size_t source;
  };
  // States every 0.25 g/kg along the whole 50 % curve leave its label no room.
  std::vector<ChartState> alongFifty;
  for (const RatioEnthalpy& p : Lines().humidityCurves[4].points) {
    if (alongFifty.empty() || p.ratio - alongFifty.back().state.HumidityRatio >= 0.25) {
      alongFifty.push_back(At(p.ratio, p.enthalpy));
    }
  }
  // A state below the chart is marked on the frame's bottom edge, over the scale's "20".
  const Case cases[] = {
      {"a curve label under states", alongFifty, ChartLabelKind::Humidity, 4},
      {"an axis label under a marker", {At(20, 2.5 * 20 - 40)}, ChartLabelKind::Ratio, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Chart without = LayOut(720, 560, {});
    EXPECT_NE(Find(without.layout, c.kind, c.source), nullptr);
    const Chart with = LayOut(720, 560, c.states);
    ExpectLegible(with);
    EXPECT_EQ(Find(with.layout, c.kind, c.source), nullptr);
    EXPECT_GT(with.layout.dropped, without.layout.dropped);
  }
}

TEST(LayoutChartLabels, NoLabelGoesUnderTheRoomKeptClear) {
  // The whole upper half of the window kept for something else: the title, the humidity labels
  // and the upper temperatures have no room, the labels below still do.
  const PlaneRect window{0, 0, 720, 560};
  const ChartMapping mapping(ChartPlotArea(window));
  const PlaneRect upperHalf{0, 0, 720, 280};
  const ChartLabelLayout layout =
      LayoutChartLabels(mapping, Lines(), kPressurePa, {}, window, FixedWidth, {upperHalf});
  EXPECT_EQ(Find(layout, ChartLabelKind::Title, 0), nullptr);
  EXPECT_NE(Find(layout, ChartLabelKind::Ratio, 20), nullptr);
  for (const ChartLabel& l : layout.labels) {
    EXPECT_FALSE(Share(l.box, upperHalf)) << l.text;
  }
}

TEST(LayoutChartLabels, TheNewestStateKeepsItsLabelWhenStatesCrowd) {
  // Twenty states on one spot: only one label fits beside the pile, and it is the newest's.
  std::vector<ChartState> pile;
  for (int i = 0; i < 20; ++i) pile.push_back(At(10, 40, "点" + std::to_string(i + 1)));
  const Chart s = LayOut(720, 560, pile);
  ExpectLegible(s);
  const ChartLabel* newest = Find(s.layout, ChartLabelKind::State, 19);
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->text, "点20");
  EXPECT_LT(CountOf(s.layout, ChartLabelKind::State), 5u);
}

}  // namespace
}  // namespace nimbrel
