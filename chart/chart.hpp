// SPDX-License-Identifier: MIT
#pragma once
// The h–d chart (焓湿图) of moist air without its window: the geometry and the numbers behind the
// picture, as Chinese HVAC practice draws it. Humidity ratio d runs along the horizontal axis,
// lines of constant enthalpy fall obliquely at 135° to it, dry-bulb isotherms lie almost level and
// fan out to the right, relative-humidity curves run from 10 % to 100 %. Every line comes from the
// relations of psychro/ at a given total pressure. No window toolkit here: the window in ui/ only
// paints what this layer computes and passes events back.
//
//   geometry.hpp  PlanePoint, PlaneRect: the plane in pixels
//   mapping.hpp   ChartMapping: (d, h) to the plane and back
//   lines.hpp     ChartLines: isotherms, humidity curves and isenthalps at one pressure
//   states.hpp    ChartState, ChartMarker: the states drawn, where they land, their texts
//   labels.hpp    LayoutChartLabels: where every text goes, none over another
//   reach.hpp     ChartDrawsPressure: the band of total pressures the chart is drawn at

#include "chart/geometry.hpp"
#include "chart/labels.hpp"
#include "chart/lines.hpp"
#include "chart/mapping.hpp"
#include "chart/reach.hpp"
#include "chart/states.hpp"
