// SPDX-License-Identifier: MIT
// Fuzzes the entry-text reader and the two number formats.
//
// Input: the first byte picks the decimal mark ("," for a comma, anything else "."), the rest is
// the entry text exactly as a field would hand it over. An empty input reads the empty text with
// ".".
//
// What must hold, whatever the bytes:
// - ParseNumberText yields a finite value, negative exactly when the first non-blank character is
//   "-", or throws EConvertError with the message word for word; nothing else escapes it, and it
//   leaves no floating-point flag behind.
// - The text with "." and "," swapped, read with the other decimal mark, gives the same outcome.
// - StoreAsDouble of an accepted value gives a finite double or throws EOverflow, the latter only
//   beyond the double range.
// - What FormatFixed (8, 2), FormatFixed (8, 3) and FormatGeneral (15) write for that double reads
//   back as a number, never as "-0…", and writing the read-back value again gives the same text.
// A broken rule aborts, so libFuzzer keeps the input.

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "calc/errors.hpp"
#include "calc/number_text.hpp"
#include "fuzz/fuzz_support.hpp"

namespace nimbrel {
namespace {

[[noreturn]] void Finding(std::string_view what, std::string_view text) {
  std::fprintf(stderr, "\nFINDING: %.*s\n  decimal mark '%c', text \"%s\"\n",
               static_cast<int>(what.size()), what.data(), DecimalMark(), Escaped(text).c_str());
  std::abort();
}

class WithDecimalMark {
 public:
  explicit WithDecimalMark(char mark) { SetDecimalMark(mark); }
  ~WithDecimalMark() { SetDecimalMark('.'); }
  WithDecimalMark(const WithDecimalMark&) = delete;
  WithDecimalMark& operator=(const WithDecimalMark&) = delete;
};

struct ParseOutcome {
  bool isNumber = false;
  long double value = 0;
};

// Reads `text` with the current decimal mark and checks everything that holds for any text.
ParseOutcome Parse(std::string_view text) {
  std::feclearexcept(FE_ALL_EXCEPT);
  ParseOutcome out;
  try {
    out.value = ParseNumberText(text);
    out.isNumber = true;
  } catch (const EConvertError& e) {
    const std::string expected = "'" + std::string(text) + "' is not a valid floating point value";
    if (e.Message() != expected) {
      Finding("EConvertError with the wrong message: " + e.Message(), text);
    }
  } catch (const std::exception& e) {
    Finding(std::string("ParseNumberText threw something other than EConvertError: ") + e.what(),
            text);
  } catch (...) {
    Finding("ParseNumberText threw a non-standard exception", text);
  }
  if (std::fetestexcept(FE_ALL_EXCEPT) != 0) {
    Finding("ParseNumberText left a floating-point flag set", text);
  }
  if (std::fegetround() != FE_TONEAREST) Finding("ParseNumberText changed the rounding mode", text);
  if (!out.isNumber) return out;

  if (!std::isfinite(out.value)) Finding("ParseNumberText returned a NaN or an infinity", text);
  const std::size_t first = text.find_first_not_of(' ');
  const bool minus = first != std::string_view::npos && text[first] == '-';
  if (std::signbit(out.value) != minus) {
    Finding("the sign of the value does not follow the text", text);
  }
  return out;
}

// The same text for the other decimal mark: "." and "," trade places.
std::string SwapMarks(std::string_view text) {
  std::string swapped(text);
  for (char& c : swapped) {
    if (c == '.') {
      c = ',';
    } else if (c == ',') {
      c = '.';
    }
  }
  return swapped;
}

// From this magnitude up, FormatGeneral (15) rounds to 1.79769313486232E308, just beyond the
// largest double (1.7976931348623157E308): only the last few doubles may not survive the trip.
constexpr long double kLargestGeneral15 = 1.797693134862315e308L;

// Writes `value` with `format`, reads the text back and writes the read-back value again.
// `text` is the entry text that gave `value`, named in a finding.
template <typename Format>
void CheckRoundTrip(std::string_view text, double value, std::string_view formatName,
                    Format format) {
  const std::string written = format(value);
  const std::string context = std::string(formatName) + " wrote \"" + written + "\"";
  const ParseOutcome back = Parse(written);
  if (!back.isNumber) Finding(context + ", which does not read back as a number", text);
  if (!written.empty() && written.front() == '-' && back.value == 0) {
    Finding(context + ": a negative zero", text);
  }
  double stored = 0;
  try {
    stored = StoreAsDouble(back.value);
  } catch (const EOverflow&) {
    if (std::fabs(static_cast<long double>(value)) < kLargestGeneral15) {
      Finding(context + ", which overflows a double when read back", text);
    }
    return;
  }
  const std::string again = format(stored);
  if (again != written) Finding(context + " but \"" + again + "\" for its read-back value", text);
}

void CheckText(std::string_view text, char mark) {
  ParseOutcome outcome;
  {
    const WithDecimalMark withMark(mark);
    outcome = Parse(text);
  }
  {
    const std::string swapped = SwapMarks(text);
    const WithDecimalMark withOther(mark == '.' ? ',' : '.');
    const ParseOutcome other = Parse(swapped);
    if (other.isNumber != outcome.isNumber ||
        (outcome.isNumber && (other.value != outcome.value ||
                              std::signbit(other.value) != std::signbit(outcome.value)))) {
      Finding("the text reads differently with the other decimal mark", text);
    }
  }
  if (!outcome.isNumber) return;

  const WithDecimalMark withMark(mark);
  double value = 0;
  try {
    value = StoreAsDouble(outcome.value);
  } catch (const EOverflow&) {
    if (std::fabs(outcome.value) <= static_cast<long double>(DBL_MAX)) {
      Finding("StoreAsDouble overflowed for a value within the double range", text);
    }
    return;
  } catch (const std::exception& e) {
    Finding(std::string("StoreAsDouble threw something other than EOverflow: ") + e.what(), text);
  }
  if (!std::isfinite(value)) Finding("StoreAsDouble returned a NaN or an infinity", text);

  CheckRoundTrip(text, value, "FormatFixed (8, 2)", [](double v) { return FormatFixed(v, 8, 2); });
  CheckRoundTrip(text, value, "FormatFixed (8, 3)", [](double v) { return FormatFixed(v, 8, 3); });
  CheckRoundTrip(text, value, "FormatGeneral (15)", [](double v) { return FormatGeneral(v, 15); });
}

}  // namespace
}  // namespace nimbrel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char mark = '.';
  if (size > 0) {
    mark = data[0] == ',' ? ',' : '.';
    ++data;
    --size;
  }
  nimbrel::CheckText(std::string_view(reinterpret_cast<const char*>(data), size), mark);
  return 0;
}
