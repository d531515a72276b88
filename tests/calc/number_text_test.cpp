// SPDX-License-Identifier: MIT
#include "calc/number_text.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "faults/errors.hpp"
#include "scoped_settings.hpp"

namespace nimbrel {
namespace {

using testing::KeepEnvironmentVariable;
using testing::WithDecimalMark;

// Expected values are written as quotients of exact integers, so each is the single-rounded
// extended value of the decimal rather than a double literal widened.
struct ParseCase {
  const char* name;
  std::string text;
  long double expected;
};

// The grammar lets an exponent letter or sign stand with no digits, so "5e" and "5e+" read as 5,
// and a lone mark reads as 0.
TEST(ParseNumberText, ReadsNumbersByTheGrammar) {
  const ParseCase cases[] = {
      {"plain", "9.44", 944.0L / 100.0L},
      {"blanks around", " 9.44 ", 944.0L / 100.0L},
      {"plus sign", "+5", 5},
      {"trailing mark", "5.", 5},
      {"leading mark", ".5", 0.5L},
      {"lone mark", ".", 0},
      {"exponent letter alone", "5e", 5},
      {"exponent sign alone", "5e+", 5},
      {"upper-case exponent", "1E3", 1000},
      {"signed exponent", "1e+3", 1000},
      {"exponent with leading zeros", "1e0003", 1000},
      {"negative exponent", "25e-1", 2.5L},
      {"many trailing zeros stay exact", "1.000000000000000000000000000000000000", 1},
      {"leading zeros", "000123.4500", 12345.0L / 100.0L},
      {"negative", "-101.325", -(101325.0L / 1000.0L)},
      {"below the extended range", "1e-4999", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseNumberText(c.text), c.expected);
  }
}

TEST(ParseNumberText, EdgesOfTheRange) {
  // Negative zero keeps its sign.
  EXPECT_TRUE(std::signbit(ParseNumberText("-0")));
  // 1e-400 is an extended value that a double cannot hold: stored, it becomes 0 silently.
  const long double tiny = ParseNumberText("1e-400");
  EXPECT_GT(tiny, 0.0L);
  EXPECT_EQ(StoreAsDouble(tiny), 0.0);
  // 1e500 fits the extended format; storing it as a double overflows.
  const long double huge = ParseNumberText("1e500");
  EXPECT_EQ(huge, 1e500L);
  EXPECT_THROW(StoreAsDouble(huge), EOverflow);
  // The largest double's decimal text comes back as exactly numeric_limits<double>::max, with no
  // overflow at the border.
  EXPECT_EQ(StoreAsDouble(ParseNumberText("1.7976931348623157e308")),
            std::numeric_limits<double>::max());
  // The largest exponent the reader takes in full.
  EXPECT_EQ(StoreAsDouble(ParseNumberText("0.0000001e499") / 1e480L), 1e12);
}

TEST(ParseNumberText, RejectsWhatIsNotANumberWithTheTextAsTyped) {
  // Only blanks are trimmed, so tabs fail, and the full-width digit, hex, INF and NAN are refused
  // too. The message quotes the text exactly as typed, format-like characters included.
  const std::string cases[] = {"",     " ",    "+",   "-",      "e5",  "9,44", "1 000",  "1.2.3",
                               "0x10", "INF",  "NAN", "\t5",    "5\t", "１",   "1e5000", "1e4999",
                               "--1",  "1e5.", "abc", "%s%n%d", "'q'", "5 e3", "1e-5000"};
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    try {
      ParseNumberText(text);
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + text + "' is not a valid floating point value");
    }
  }
}

TEST(ParseNumberText, HugePastesAreHandled) {
  // 100,000 digits: the integer exceeds the extended range.
  const std::string longNumber(100000, '7');
  // An integer part this long is a conversion error and not an overflow.
  EXPECT_THROW(ParseNumberText(longNumber), EConvertError);
  // The same length of zeros after the mark is a tiny value, not an error.
  EXPECT_EQ(ParseNumberText("0." + std::string(100000, '0') + "1"), 0.0L);
  // Here the message must carry all 100,001 characters, with nothing cut short.
  const std::string junk = std::string(100000, '9') + "x";
  try {
    ParseNumberText(junk);
    ADD_FAILURE() << "accepted";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'" + junk + "' is not a valid floating point value");
  }
}

// Flags are cleared first, so any flag seen afterwards was raised by ParseNumberText itself.
TEST(ParseNumberText, LeavesTheFloatingPointEnvironmentAsItWas) {
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_THROW(ParseNumberText("1e4999"), EConvertError);  // overflows along the way
  (void)ParseNumberText("1e-4999");                        // underflows along the way
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

TEST(ParseNumberText, FollowsTheDecimalMark) {
  const WithDecimalMark comma(',');
  EXPECT_EQ(ParseNumberText("9,44"), 944.0L / 100.0L);
  // With a comma mark, a lone comma is 0 just as a lone point is under the point mark.
  EXPECT_EQ(ParseNumberText(","), 0.0L);
  EXPECT_THROW(ParseNumberText("9.44"), EConvertError);
}

// The two expected columns are FormatFixed at 8 significant digits with 2 and with 3 decimals.
struct FixedCase {
  const char* value;  // a double, written as its decimal literal
  const char* twoDecimals;
  const char* threeDecimals;
};

TEST(FormatFixed, WritesTheReportsNumbers) {
  const FixedCase cases[] = {
      {"9.473", "9.47", "9.473"},
      {"-0.357", "-0.36", "-0.357"},
      {"1013.25", "1013.25", "1013.250"},
      {"101325", "101325.00", "101325.000"},
      {"0.0049", "0.00", "0.005"},
      {"-0.0049", "0.00", "-0.005"},
      {"0.005", "0.01", "0.005"},
      {"-0.001", "0.00", "-0.001"},
      {"0.125", "0.13", "0.125"},
      {"2.675", "2.67", "2.675"},
      {"0", "0.00", "0.000"},
      {"-0", "0.00", "0.000"},
      {"1234567.891", "1234567.90", "1234567.900"},
      {"12345678.9", "12345679.00", "12345679.000"},
      {"99999999.49", "99999999.00", "99999999.000"},
      {"99999999.5", "1E8", "1E8"},
      {"123456789", "1.2345679E8", "1.2345679E8"},
      {"-1234567890.5", "-1.2345679E9", "-1.2345679E9"},
      {"1E300", "1E300", "1E300"},
      {"0.995", "0.99", "0.995"},  // 0.99499999999999999556 as a double
      {"9.996", "10.00", "9.996"},
      {"-99.9996", "-100.00", "-100.000"},
      {"1e-300", "0.00", "0.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // strtod gives the double nearest each literal, which is the value the formatter actually
    // sees.
    const double v = std::strtod(c.value, nullptr);
    EXPECT_EQ(FormatFixed(v, 8, 2), c.twoDecimals);
    EXPECT_EQ(FormatFixed(v, 8, 3), c.threeDecimals);
  }
}

TEST(FormatFixed, TakesExtendedValuesAsTheyAre) {
  // 0.6 × 100 at 80 bits lies just above 60, its double just below: only the report's own
  // rounding decides, and both show 60.00.
  EXPECT_EQ(FormatFixed(0.6L * 100.0L, 8, 2), "60.00");
  // The largest extended value has an exponent form as every huge value does.
  EXPECT_EQ(FormatFixed(std::numeric_limits<long double>::max(), 8, 2), "1.1897315E4932");
  EXPECT_EQ(FormatFixed(std::numeric_limits<long double>::denorm_min(), 8, 3), "0.000");
}

// With 15 significant digits, values from 1e-4 up to 15 integer digits stay plain. 0.00001 and
// 1e15 switch to exponent form, and 1234567890123456 is rounded to 15 digits in that form.
TEST(FormatGeneral, WritesThePressureField) {
  const struct {
    const char* name;
    long double value;
    const char* text;
  } cases[] = {
      {"101325 / 1000", 101325.0L / 1000.0L, "101.325"},
      {"95", 95, "95"},
      {"-101325 / 1000", -101325.0L / 1000.0L, "-101.325"},
      {"1 / 3", 1.0L / 3.0L, "0.333333333333333"},
      {"2 / 3", 2.0L / 3.0L, "0.666666666666667"},
      {"0.0001", 0.0001, "0.0001"},
      {"0.00012345", 0.00012345, "0.00012345"},
      {"0.00001", 0.00001, "1E-5"},
      {"999999999999999", 999999999999999.0L, "999999999999999"},
      {"10^15", 1e15L, "1E15"},
      {"1234567890123456", 1234567890123456.0L, "1.23456789012346E15"},
      {"10^20", 1e20L, "1E20"},
      {"0", 0, "0"},
      {"-0", -0.0L, "0"},
      {"rounding carries into a new digit", 9.9999999999999999L, "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatGeneral(c.value, 15), c.text);
  }
}

TEST(Formats, WriteTheDecimalMark) {
  const WithDecimalMark comma(',');
  EXPECT_EQ(FormatFixed(1013.25, 8, 2), "1013,25");
  EXPECT_EQ(FormatFixed(123456789, 8, 2), "1,2345679E8");
  EXPECT_EQ(FormatGeneral(101325.0L / 1000.0L, 15), "101,325");
  // The 15-digit kPa text, read back and scaled, gives exactly 101325, so the field survives a
  // round trip under the comma.
  EXPECT_EQ(ParseNumberText(FormatGeneral(101325.0L / 1000.0L, 15)) * 1000.0L, 101325.0L);
}

TEST(DecimalExpansion, PointPositionAndDigits) {
  const DecimalExpansion a = ExpandDecimal(1013.25, 8, 2);
  // PointPosition counts the digits before the point; DigitText holds the rounded digits with no
  // point or sign.
  EXPECT_EQ(a.PointPosition, 4);
  EXPECT_EQ(a.DigitText, "101325");
  EXPECT_FALSE(a.IsNegative);
  const DecimalExpansion b = ExpandDecimal(-0.357, 8, 3);
  EXPECT_EQ(b.PointPosition, 0);
  EXPECT_EQ(b.DigitText, "357");
  EXPECT_TRUE(b.IsNegative);
  // Every digit rounded away: as zero, and never negative.
  const DecimalExpansion c = ExpandDecimal(-0.0049, 8, 2);
  EXPECT_EQ(c.DigitText, "");
  EXPECT_FALSE(c.IsNegative);
  // 0.0049 is written 0.0049, so two zeros stand between the point and the first digit, giving -2.
  EXPECT_EQ(ExpandDecimal(0.0049, 18, 40).PointPosition, -2);
}

TEST(DecimalMark, ReadsTheUsersLocaleWithoutChangingTheProcesses) {
  // All three guards restore what the test changes: the two environment variables and, last, the
  // decimal mark.
  const KeepEnvironmentVariable lcAll("LC_ALL");
  const KeepEnvironmentVariable locPath("LOCPATH");
  const WithDecimalMark afterwards('.');
  ::setenv("LC_ALL", "C", 1);
  ReadDecimalMarkFromSystem();
  EXPECT_EQ(DecimalMark(), '.');
  ::setenv("LC_ALL", "no_SUCH.locale", 1);
  ReadDecimalMarkFromSystem();
  EXPECT_EQ(DecimalMark(), '.');

  // A German locale, compiled into a folder of the test's own: its decimal point is a comma.
  const std::string dir = ::testing::TempDir() + "nimbrel_locales";
  const std::string build = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                            "/de_DE.UTF-8' >/dev/null 2>&1";
  // A failed localedef is counted as a test failure, not a skip, so the comma case cannot pass
  // unnoticed.
  if (std::system(build.c_str()) == 0) {
    ::setenv("LOCPATH", dir.c_str(), 1);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ReadDecimalMarkFromSystem();
    EXPECT_EQ(DecimalMark(), ',');
  } else {
    ADD_FAILURE() << "localedef could not build de_DE.UTF-8";
  }
  // The process's own locale was never touched.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

}  // namespace
}  // namespace nimbrel
