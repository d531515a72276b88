// SPDX-License-Identifier: MIT
#pragma once
// The pressures the chart draws. Its lines come from the relations of moist air as an ideal
// mixture of dry air and water vapour, over −40 … 50 °C; outside a band of total pressures those
// lines stop describing air a designer can meet, and the chart would show a bare grid (at a
// pressure near 0 every humidity curve runs off the frame) or lines crushed onto d = 0 (at an
// absurd pressure). The band:
//   - lowest 12.4 kPa, just above the saturation pressure of water at the chart's hottest
//     isotherm (50 °C: 12.35 kPa). Below it water at 50 °C boils: the top of the chart would hold
//     steam, not moist air, and the saturation curve could not be drawn across the chart. The
//     highest places people live and build (about 11 000 m of standard atmosphere, 22.6 kPa) lie
//     well inside;
//   - highest 1 MPa, ten atmospheres. The relations take water vapour in air as an ideal gas
//     with no enhancement of the saturation pressure by the air around it; that enhancement is
//     about 0.4 % at one atmosphere and grows roughly in proportion to the pressure, so at ten
//     atmospheres the saturation humidity ratio is already several per cent too low, and the
//     chart's curves would mislead beyond.
// The main window solves at any pressure its own rules admit; the chart window and its tool panel
// draw and build states only inside this band.

#include <string>

namespace nimbrel {

inline constexpr double kChartLowestPressurePa = 12400;
inline constexpr double kChartHighestPressurePa = 1.0e6;

// Whether the chart draws at pressurePa (Pa): the band above, ends included; false for NaN.
bool ChartDrawsPressure(double pressurePa);

// The chart window's one sentence for a pressure outside the band: %1 the pressure in Pa (six
// significant digits, as FormatGeneral writes them; "." as the decimal mark).
inline constexpr const char* kPressureBeyondChartText =
    "大气压力 %1 Pa 超出焓湿图能绘制的范围（12.4 kPa～1000 "
    "kPa），焓湿图不在此压力下绘图或建立状态。";
// kPressureBeyondChartText for pressurePa.
std::string PressureBeyondChartText(double pressurePa);
// Throws EImpossibleState (PressureBeyondChartText) unless ChartDrawsPressure(pressurePa).
void RequireChartPressure(double pressurePa);

}  // namespace nimbrel
