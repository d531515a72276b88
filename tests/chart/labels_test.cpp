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

Chart LayOut(double width, double height, const std::vector<ChartState>& states,
             const ChartView& view = ChartView::Full(), std::vector<ChartLink> links = {},
             bool processLinks = true, const KeptLabelPlaces& kept = {}) {
  const PlaneRect window{0, 0, width, height};
  const ChartMapping mapping(ChartPlotArea(window), view);
  std::vector<ChartMarker> markers = PlaceMarkers(mapping, states);
  if (processLinks) links = ProcessLinks(markers.size());
  const ChartLines lines = view == ChartView::Full() ? Lines() : BuildChartLines(kPressurePa, view);
  ChartLabelLayout layout =
      LayoutChartLabels(mapping, lines, kPressurePa, markers, window, FixedWidth, {}, links, kept);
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
      // Its own name, after those of the older states drawn on its spot, or alone where they do
      // not all fit.
      ASSERT_LT(a.source, s.markers.size());
      std::string all;
      for (std::size_t m = 0; m < a.source; ++m) {
        if (!s.markers[m].hidden && Distance(s.markers[m].at, s.markers[a.source].at) < 1) {
          all += s.markers[m].label + ", ";
        }
      }
      all += s.markers[a.source].label;
      EXPECT_TRUE(a.text == all || a.text == s.markers[a.source].label) << a.text;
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
    if (a.leader) {
      // A leader runs from its own marker to its label's nearest point and, once out of its own
      // marker's room, keeps clear of every other marker's disc (the newest's reaches 6.1
      // pixels): sampled every half pixel.
      ASSERT_EQ(a.kind, ChartLabelKind::State);
      const PlanePoint from = s.markers[a.source].at;
      const PlanePoint to{std::clamp(from.x, a.box.left, a.box.left + a.box.width),
                          std::clamp(from.y, a.box.top, a.box.top + a.box.height)};
      const PlaneRect& own = s.layout.markerBoxes[a.source];
      const double length = Distance(from, to);
      EXPECT_GT(length, 8.0) << a.text;
      for (double along = 0; along <= length; along += 0.5) {
        const PlanePoint at = from + (to - from) * (along / length);
        if (at.x > own.left && at.x < own.left + own.width && at.y > own.top &&
            at.y < own.top + own.height) {
          continue;
        }
        for (std::size_t m = 0; m < s.markers.size(); ++m) {
          if (m == a.source || s.markers[m].hidden) continue;
          EXPECT_GE(Distance(at, s.markers[m].at), 6.1) << a.text << "'s leader over marker " << m;
        }
      }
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
    EXPECT_EQ(CountOf(s.layout, ChartLabelKind::Isotherm), 19u);  // −40 … 50 °C by 5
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
  // A state below the chart is marked on the frame's bottom edge, over the scale's "20" (a
  // Ratio label's source is d in tenths of a g/kg).
  const Case cases[] = {
      {"a curve label under states", alongFifty, ChartLabelKind::Humidity, 4},
      {"an axis label under a marker", {At(20, 2.5 * 20 - 60)}, ChartLabelKind::Ratio, 200},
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
  EXPECT_NE(Find(layout, ChartLabelKind::Ratio, 200), nullptr);
  for (const ChartLabel& l : layout.labels) {
    EXPECT_FALSE(Share(l.box, upperHalf)) << l.text;
  }
}

// The zooms the window reaches, over a summer design and a winter corner, at several window sizes:
// every rule of the layout holds, the scales are labelled in view at their steps, and the states'
// labels are all placed.
TEST(LayoutChartLabels, TheRulesHoldAtEveryZoom) {
  struct Zoom {
    const char* name;
    RatioEnthalpy about;
    double factor;
  };
  const Zoom zooms[] = {
      {"the full chart", {20, 50}, 1},      {"summer at 1.5", {14, 60}, 1.5},
      {"summer at 3", {14, 60}, 3},         {"winter at 6", {0.3, -29}, 6},
      {"the room at 12", {11.5, 55.7}, 12}, {"the closest, at 20", {11.5, 55.7}, 20}};
  for (const Size& size : {kSizes[0], kSizes[1], kSizes[2]}) {
    for (const Zoom& zoom : zooms) {
      for (const int count : {0, 40, 200}) {
        SCOPED_TRACE(std::string(size.name) + ", " + zoom.name + ", " + std::to_string(count) +
                     " states");
        const ChartView view = ZoomView(ChartView::Full(), zoom.about, zoom.factor);
        const Chart s = LayOut(size.width, size.height, States(count, true), view);
        ExpectLegible(s);
        if (size.width < 700 || count > 0) continue;
        // With room, the scales are labelled: the dry bulb, d and h, each number a multiple of
        // its step and in view.
        const ChartSteps steps = StepsFor(view);
        EXPECT_GE(CountOf(s.layout, ChartLabelKind::Isotherm), 3u);
        EXPECT_GE(CountOf(s.layout, ChartLabelKind::Ratio), 3u);
        for (const ChartLabel& l : s.layout.labels) {
          if (l.kind == ChartLabelKind::Ratio) {
            const double d = std::stod(l.text);
            EXPECT_NEAR(d / steps.ratioLabel, std::round(d / steps.ratioLabel), 1e-9) << l.text;
            EXPECT_GE(d, view.left - 1e-9);
            EXPECT_LE(d, view.Right() + 1e-9);
            EXPECT_EQ(l.source, static_cast<std::size_t>(std::lround(d * 10)));
          }
          if (l.kind == ChartLabelKind::Isotherm) {
            const double t = std::stod(l.text);
            EXPECT_NEAR(t / steps.isothermLabel, std::round(t / steps.isothermLabel), 1e-9);
          }
        }
      }
    }
  }
}

// Two states 0.45 K apart on one ε line (the coil's L and the supply's O of a small Δt₀) and a
// crowd around a point: every state keeps its label, the crowded ones a little way out with a
// leader, none over another's marker.
TEST(LayoutChartLabels, CrowdedStatesKeepTheirLabels) {
  // Along ε = 9000 kJ/kg, 0.071 g/kg and 0.64 kJ/kg make 0.45 K at 18 °C.
  const std::vector<ChartState> pair = {At(11.57, 55.73, "N"), At(10.6, 45.3, "L"),
                                        At(10.671, 45.94, "O")};
  for (const Size& size : {kSizes[1], kSizes[2]}) {
    SCOPED_TRACE(size.name);
    const Chart s = LayOut(size.width, size.height, pair);
    ExpectLegible(s);
    EXPECT_EQ(CountOf(s.layout, ChartLabelKind::State), 3u);
  }
  // Eight states on a ring a few pixels across (0.2 g/kg and 0.8 kJ/kg of skewed enthalpy), two
  // or three pixels apart: all eight labels at the default size.
  std::vector<ChartState> crowd;
  for (int i = 0; i < 8; ++i) {
    const double angle = i * 0.785398;
    const double d = 12 + 0.2 * std::cos(angle);
    crowd.push_back(At(d, 20 + 2.5 * d + 0.8 * std::sin(angle), "S" + std::to_string(i + 1)));
  }
  const Chart s = LayOut(720, 560, crowd, ChartView::Full(), {}, false);
  ExpectLegible(s);
  EXPECT_EQ(CountOf(s.layout, ChartLabelKind::State), 8u);
  std::size_t leaders = 0;
  for (const ChartLabel& l : s.layout.labels) leaders += l.leader ? 1 : 0;
  EXPECT_GT(leaders, 0u);
}

// Lines through one state with the same ε lie on one line: its text is written once, however
// many links repeat it (the ε lines to L and O from N, and N and O chosen in the list).
TEST(LayoutChartLabels, AnEpsilonIsWrittenOnceOnItsLine) {
  const std::vector<ChartState> states = {At(11.57, 55.73, "N"), At(9.5, 37.1, "L"),
                                          At(10.3, 44.3, "O")};
  const std::vector<ChartLink> links = {{2, 1, ChartLinkKind::Chosen, "ε = 9000"},
                                        {0, 2, ChartLinkKind::EpsilonLine, "ε = 9000"},
                                        {0, 1, ChartLinkKind::EpsilonLine, "ε = 9000"}};
  const Chart s = LayOut(1920, 1080, states, ChartView::Full(), links, false);
  ExpectLegible(s);
  EXPECT_EQ(CountOf(s.layout, ChartLabelKind::Link), 1u);
  // Another ε from the same state is a line of its own, and keeps its text.
  std::vector<ChartLink> two = links;
  two.push_back({0, 1, ChartLinkKind::EpsilonLine, "ε = 12500"});
  EXPECT_EQ(CountOf(LayOut(1920, 1080, states, ChartView::Full(), two, false).layout,
                    ChartLabelKind::Link),
            2u);
}

TEST(ChartTextScale, TextsGrowWithTheChartAndTheMarginsWithThem) {
  struct Case {
    const char* name;
    PlaneRect window;
  };
  const Case cases[] = {{"smallest window", {0, 0, 240, 200}},
                        {"default window", {0, 0, 720, 560}},
                        {"full HD", {0, 0, 1490, 1010}},
                        {"4K", {0, 0, 3400, 2100}}};
  double previous = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double scale = ChartTextScale(c.window);
    // The frame the design margins leave (the chart's height over its width in pixels is its
    // skewed height over 2.5 times its width), and the square root of its width over 520 pixels.
    const double shape = ChartView::Full().Height() / (2.5 * ChartView::Full().width);
    const double frame = std::min(c.window.width - 80, (c.window.height - 70) / shape);
    const double expected = std::clamp(std::sqrt(frame / 520), 1.0, 2.0);
    EXPECT_NEAR(scale, expected, 1e-12);
    EXPECT_GE(scale, previous);
    previous = scale;
    const PlaneRect area = ChartPlotArea(c.window);
    EXPECT_NEAR(area.left - c.window.left, 46 * scale, 1e-9);
    EXPECT_NEAR(c.window.Bottom() - area.Bottom(), 40 * scale, 1e-9);
  }
  EXPECT_EQ(ChartTextScale(cases[1].window), 1.0);
  EXPECT_GT(ChartTextScale(cases[2].window), 1.3);
  EXPECT_EQ(ChartTextScale(cases[3].window), 2.0);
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

// A crowd of hundreds of states over one corner of the chart, with piles on one spot, states past
// the frame's edge: every rule holds for each label (leaders clear of every
// other marker), a state under a newer one on its spot has no label, and a lone state keeps one.
TEST(LayoutChartLabels, TheRulesHoldInACrowdOfHundreds) {
  std::vector<ChartState> crowd;
  unsigned seed = 11;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0;
  };
  for (int i = 0; i < 600; ++i) {
    const double d = i % 50 == 0 ? 45.0 : 8 + 6 * next();  // every fiftieth past the right edge
    ChartState s = At(d, 20 + 2.5 * d + 6 * next(), "S" + std::to_string(i + 1));
    crowd.push_back(s);
    if (i % 60 == 0) crowd.push_back(crowd.back());  // a pile of two on one spot
  }
  crowd.push_back(At(30, 70, "lone"));
  const Chart s = LayOut(720, 560, crowd, ChartView::Full(), {}, false);
  ExpectLegible(s);
  for (const ChartLabel& l : s.layout.labels) {
    if (l.kind != ChartLabelKind::State) continue;
    for (std::size_t m = l.source + 1; m < s.markers.size(); ++m) {
      EXPECT_GE(Distance(s.markers[m].at, s.markers[l.source].at), 1.0) << l.text;
    }
  }
  EXPECT_NE(Find(s.layout, ChartLabelKind::State, crowd.size() - 1), nullptr);
  std::size_t leaders = 0;
  for (const ChartLabel& l : s.layout.labels) leaders += l.leader ? 1 : 0;
  EXPECT_GT(leaders, 10u);
}

// A design of all fresh air mixes nothing: its C lies on W. Both names stand at the spot, in the
// list's order, and a state elsewhere keeps its own; a pile too long for any place shows at
// least the newest's name.
TEST(LayoutChartLabels, StatesOnOneSpotShareALabelNamingThemAll) {
  const std::vector<ChartState> states = {At(18, 72, "W"), At(10, 45, "N"), At(18, 72, "C"),
                                          At(10, 45, "O"), At(10, 45, "L"), At(5, 30, "D")};
  const Chart s = LayOut(720, 560, states, ChartView::Full(), {}, false);
  ExpectLegible(s);
  std::vector<std::string> texts;
  for (const ChartLabel& l : s.layout.labels) {
    if (l.kind == ChartLabelKind::State) texts.push_back(l.text);
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"D", "N, O, L", "W, C"}));
  ASSERT_NE(Find(s.layout, ChartLabelKind::State, 2), nullptr);
  EXPECT_EQ(Find(s.layout, ChartLabelKind::State, 2)->text, "W, C");

  std::vector<ChartState> pile;
  for (int i = 0; i < 40; ++i) pile.push_back(At(10, 40, "状态" + std::to_string(i + 1)));
  const Chart crowded = LayOut(720, 560, pile, ChartView::Full(), {}, false);
  ExpectLegible(crowded);
  ASSERT_NE(Find(crowded.layout, ChartLabelKind::State, 39), nullptr);
  EXPECT_EQ(Find(crowded.layout, ChartLabelKind::State, 39)->text, "状态40");
}

// The box a label of `size` takes on `side` (StateLabelPlace's numbering) right beside the room
// `room` of its marker, worked out here from the sides' description.
PlaneRect SideBox(const PlaneRect& room, TextSize size, int side) {
  const double right = room.left + room.width;
  const double bottom = room.top + room.height;
  const double midX = room.left + room.width / 2 - size.width / 2;
  const double midY = room.top + room.height / 2 - size.height / 2;
  switch (side) {
    case 0:
      return {right, room.top - size.height, size.width, size.height};
    case 1:
      return {room.left - size.width, room.top - size.height, size.width, size.height};
    case 2:
      return {right, bottom, size.width, size.height};
    case 3:
      return {room.left - size.width, bottom, size.width, size.height};
    case 4:
      return {right, midY, size.width, size.height};
    case 5:
      return {room.left - size.width, midY, size.width, size.height};
    case 6:
      return {midX, room.top - size.height, size.width, size.height};
    default:
      return {midX, bottom, size.width, size.height};
  }
}

// The side a state's label takes beside its marker's room, found from the boxes alone: -1 when it
// stands farther out.
int SideOf(const ChartLabel& label, const PlaneRect& room) {
  const TextSize size{label.box.width, label.box.height};
  for (int side = 0; side < 8; ++side) {
    const PlaneRect box = SideBox(room, size, side);
    if (std::fabs(box.left - label.box.left) < 1e-6 && std::fabs(box.top - label.box.top) < 1e-6) {
      return side;
    }
  }
  return -1;
}

// Counts the states' labels that left a side of their marker although the box on that side was
// still free at the next zoom: inside the window, clear of every marker's room and of the labels
// of the newer states (placed before it).
int Jumps(const Chart& before, const Chart& after) {
  int jumps = 0;
  for (const ChartLabel& was : before.layout.labels) {
    if (was.kind != ChartLabelKind::State) continue;
    const int side = SideOf(was, before.layout.markerBoxes[was.source]);
    const ChartLabel* now = Find(after.layout, ChartLabelKind::State, was.source);
    if (side < 0 || now == nullptr || now->text != was.text) continue;
    const PlaneRect& room = after.layout.markerBoxes[was.source];
    if (SideOf(*now, room) == side) continue;
    const PlaneRect box = SideBox(room, {was.box.width, was.box.height}, side);
    bool free = Inside(box, after.window);
    for (const PlaneRect& marker : after.layout.markerBoxes) free = free && !Share(box, marker);
    for (const ChartLabel& l : after.layout.labels) {
      if (l.kind == ChartLabelKind::State && l.source > was.source)
        free = free && !Share(box, l.box);
    }
    jumps += free ? 1 : 0;
  }
  return jumps;
}

// Wheel notches in and out over a crowd of states: with the places kept from one layout to the
// next, no label leaves a side where it still fits, and every rule of the layout holds; laid out
// afresh at each notch, labels do jump. Laying out again with the places kept gives the same
// layout.
TEST(LayoutChartLabels, ALabelKeepsItsPlaceWhileItStillFits) {
  const std::vector<ChartState> states = States(60, true);
  const RatioEnthalpy about{14, 50};
  int freshJumps = 0;
  KeptLabelPlaces kept;
  ChartView view = ChartView::Full();
  Chart keptBefore = LayOut(720, 560, states, view, {}, false);
  Chart freshBefore = keptBefore;
  KeepLabelPlaces(keptBefore.layout, kept);
  for (const double factor : {1.25, 1.25, 1.25, 0.8, 1.25, 1.25, 0.8, 0.8}) {
    view = ZoomView(view, about, factor);
    SCOPED_TRACE("view width " + std::to_string(view.width));
    Chart keptAfter = LayOut(720, 560, states, view, {}, false, kept);
    Chart freshAfter = LayOut(720, 560, states, view, {}, false);
    ExpectLegible(keptAfter);
    EXPECT_EQ(Jumps(keptBefore, keptAfter), 0);
    freshJumps += Jumps(freshBefore, freshAfter);
    KeepLabelPlaces(keptAfter.layout, kept);
    const Chart again = LayOut(720, 560, states, view, {}, false, kept);
    ASSERT_EQ(again.layout.labels.size(), keptAfter.layout.labels.size());
    for (std::size_t i = 0; i < again.layout.labels.size(); ++i) {
      EXPECT_EQ(again.layout.labels[i].text, keptAfter.layout.labels[i].text);
      EXPECT_EQ(again.layout.labels[i].box, keptAfter.layout.labels[i].box);
    }
    keptBefore = std::move(keptAfter);
    freshBefore = std::move(freshAfter);
  }
  EXPECT_GT(freshJumps, 0);
}

}  // namespace
}  // namespace nimbrel
