// SPDX-License-Identifier: MIT
#include "chart/geometry.hpp"

#include <cmath>

namespace nimbrel {

double Distance(PlanePoint a, PlanePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace nimbrel
