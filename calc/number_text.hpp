// SPDX-License-Identifier: MIT
#pragma once
// Numbers as text: reading an entry field, writing the report's and the pressure field's numbers,
// and the one decimal mark that both use. Independent of the process locale: the decimal mark is
// the program's own setting, read from the user's locale at start-up and on a settings change.

#include <string>
#include <string_view>

namespace nimbrel {

// Reads an entry text as a number, in the 80-bit extended format. Grammar, byte by byte: blanks
// (code 32 only), an optional sign, digits, optionally DecimalMark() and more digits (at least one
// digit or the mark in all: a lone mark is 0), optionally "E"/"e" with an optional sign and
// exponent digits (read only while the exponent is below 500; none means 0), blanks, end of text.
// Throws EConvertError ("'<text>' is not a valid floating point value") for anything else, and for
// a value beyond the extended range (1e4999). A value below that range becomes 0 silently. Parsing
// runs with every floating-point condition masked and leaves the floating-point environment as it
// found it.
long double ParseNumberText(std::string_view text);

// Rounds a parsed value to a double as a store does: throws EOverflow beyond the double range
// (1e500), gives a subnormal or 0 below it (1e-400).
double StoreAsDouble(long double value);

// A value as 0.DigitText × 10^PointPosition, rounded at some digit position.
struct DecimalExpansion {
  bool IsNegative = false;  // false for zero of either sign and when every digit rounds away
  int PointPosition = 0;    // 4 for 1013.25, 0 for 0.357, -2 for 0.0049
  std::string DigitText;    // at most 18 significant digits, no leading or trailing "0"
};

// The expansion of a finite value: its first 18 significant digits (exact decimal value, rounded
// to nearest at the 18th), then rounded half away from zero at position
// k = min(E + decimals, precision), E being the point position of the 18 digits. Pass a large
// `decimals` to round at `precision` alone. A value whose digits all lie beyond k is zero.
DecimalExpansion ExpandDecimal(long double value, int precision, int decimals);

// Fixed notation with `decimals` digits after DecimalMark() (0…18) and at most `precision`
// (2…18) significant digits, missing ones written as "0": FormatFixed(12345678.9, 8, 2) is
// "12345679.00". A value whose integer part needs more than `precision` digits is written in
// exponent form ("1.2345679E8"). Rounds half away from zero on the 18-digit expansion
// (0.125 → "0.13"; 2.675, just below 2.675 as a double, → "2.67"); never writes "-0.00".
std::string FormatFixed(long double value, int precision, int decimals);

// Shortest text with at most `precision` (2…18) significant digits: no trailing zeros, no bare
// decimal mark; exponent form when the point position exceeds the precision or lies below −3
// ("1E15", "1E-5", "0.0001"). Zero is "0".
std::string FormatGeneral(long double value, int precision);

// The process-wide decimal mark, "." until set.
char DecimalMark();
void SetDecimalMark(char mark);
// Sets the decimal mark to the decimal point of the user's LC_NUMERIC locale (from the
// environment), without touching the process's global locale; "." when that point is longer than
// one byte or the locale cannot be read.
void ReadDecimalMarkFromSystem();

}  // namespace nimbrel
