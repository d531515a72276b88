// SPDX-License-Identifier: MIT
#pragma once
// Points and rectangles of the chart's plane, in pixels with y growing downwards, as a window
// draws them. The chart layer keeps its geometry in these so that it needs no window toolkit; the
// window converts them to its own types where it paints.

namespace nimbrel {

struct PlanePoint {
  double x = 0;
  double y = 0;

  friend bool operator==(const PlanePoint&, const PlanePoint&) = default;
  friend PlanePoint operator+(PlanePoint a, PlanePoint b) { return {a.x + b.x, a.y + b.y}; }
  friend PlanePoint operator-(PlanePoint a, PlanePoint b) { return {a.x - b.x, a.y - b.y}; }
  friend PlanePoint operator*(PlanePoint a, double f) { return {a.x * f, a.y * f}; }
};

// The distance between two points, in pixels.
double Distance(PlanePoint a, PlanePoint b);

// An axis-aligned rectangle: its top-left corner and its size (never negative).
struct PlaneRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;

  double Right() const { return left + width; }
  double Bottom() const { return top + height; }
  PlanePoint TopLeft() const { return {left, top}; }
  PlanePoint TopRight() const { return {Right(), top}; }
  PlanePoint BottomLeft() const { return {left, Bottom()}; }
  PlanePoint Centre() const { return {left + width / 2, top + height / 2}; }
  // Whether `p` lies inside or on the border.
  bool Contains(PlanePoint p) const {
    return p.x >= left && p.x <= Right() && p.y >= top && p.y <= Bottom();
  }
  // Grown by `by` pixels on every side (shrunk when negative).
  PlaneRect Grown(double by) const {
    return {left - by, top - by, width + 2 * by, height + 2 * by};
  }

  friend bool operator==(const PlaneRect&, const PlaneRect&) = default;
};

}  // namespace nimbrel
