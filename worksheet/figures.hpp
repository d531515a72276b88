// SPDX-License-Identifier: MIT
#pragma once
// Figures as the panel's fields, its lines and the design report show them: a value the user
// wrote as written, a computed one at its quantity's precision, the one the state list and the
// panel's result lines use.

#include <QString>

namespace nimbrel {

// The digits after the decimal mark each quantity is shown with. Temperatures, humidities and
// enthalpies as the state list shows them (WorksheetColumnDecimals); the flows and loads as the
// panel's result lines write them: kg/s to a tenth of a gram, m³/h whole, kW and kg/h to 10 g or
// 10 W.
inline constexpr int kTemperatureDecimals = 2;  // t, ts, tl, Δt, °C or K
inline constexpr int kPercentDecimals = 2;      // φ as a percentage
inline constexpr int kEnthalpyDecimals = 2;     // h, kJ/kg dry air
inline constexpr int kRatioDecimals = 2;        // d, g/kg dry air
inline constexpr int kMassFlowDecimals = 4;     // kg/s
inline constexpr int kVolumeFlowDecimals = 0;   // m³/h
inline constexpr int kLoadDecimals = 2;         // kW, and the moisture load in kg/h
inline constexpr int kFractionDecimals = 4;     // a share written as a fraction (0.2)
inline constexpr int kEpsilonDecimals = 0;      // a heat-moisture ratio, kJ/kg

// The most significant digits a figure that someone wrote is taken to have. A figure typed into a
// field has a handful; one worked out by the program has fifteen or more, and no engineer would
// read them.
inline constexpr int kWrittenDigits = 10;

// `value` as a figure is shown, with the program's decimal mark: when its shortest text that reads
// back to it has at most kWrittenDigits significant digits, that text (FormatGeneral), as the user
// wrote it ("2.5", "0.125", "5400"); otherwise, a computed value, with `decimals` digits after
// the mark (FormatFixed, 15 significant digits at most: "2.2626"). Infinite values are "∞" and
// "−∞".
QString FigureText(double value, int decimals);

}  // namespace nimbrel
