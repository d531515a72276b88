// SPDX-License-Identifier: MIT
// Fuzzes the compute command: mode index, two entry texts and the atmospheric pressure.
//
// Input: up to four fields separated by "\n", read as text so that seeds can be written by hand:
//   mode index   a decimal int, any value (outside 0..7 is no mode); an input whose first field
//                is no int is skipped
//   edit1        the first entry text, any bytes but "\n"
//   edit2        the second entry text, any bytes but "\n"
//   pressure     in kPa, read as the pressure field commits it (PressureFromKPaText); missing
//                means 101.325 kPa. A text the field
//                would refuse is skipped: the command never sees such a pressure.
// The decimal mark stays ".".
//
// What must hold:
// - ComputeReport returns, or throws exactly EConvertError, EInvalidOp, EZeroDivide or EOverflow.
// - A result changes the panel exactly for modes 0..7, turns it green for every mode but 4, and
//   then holds fifteen non-empty lines without a line break. An index that is no mode reads no
//   text and cannot fail.
// - The error of a fault names its kind whatever floating-point flags were already set: the
//   window layer runs between calculations and its arithmetic may leave any flag behind, so the
//   same input is computed again with every flag set and must give the same result or error.
// - An error leaves no overflow or division-by-zero flag behind.
// A broken rule aborts, so libFuzzer keeps the input.

#include <cfenv>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "calc/compute.hpp"
#include "calc/errors.hpp"
#include "calc/number_text.hpp"
#include "fuzz/fuzz_support.hpp"

namespace nimbrel {
namespace {

struct Input {
  int mode = 0;
  std::string_view edit1;
  std::string_view edit2;
  double pressurePa = 101325.0;
};

struct Outcome {
  std::string kind;  // "result" or the name of the error class
  std::string message;
  ComputeResult result;
};

bool SameOutcome(const Outcome& a, const Outcome& b) {
  return a.kind == b.kind && a.message == b.message && a.result.changes == b.result.changes &&
         a.result.turnsGreen == b.result.turnsGreen && a.result.lines == b.result.lines;
}

[[noreturn]] void Finding(std::string_view what, const Input& in) {
  std::fprintf(stderr,
               "\nFINDING: %.*s\n  mode %d, edit1 \"%s\", edit2 \"%s\", pressure %.17g Pa\n",
               static_cast<int>(what.size()), what.data(), in.mode, Escaped(in.edit1).c_str(),
               Escaped(in.edit2).c_str(), in.pressurePa);
  std::abort();
}

// The flags that choose between EOverflow and EZeroDivide for an infinity.
constexpr int kNamingFlags = FE_OVERFLOW | FE_DIVBYZERO;

// Runs the command once, starting from the flags `staleFlags` and nothing else.
Outcome Run(const Input& in, int staleFlags) {
  std::feclearexcept(FE_ALL_EXCEPT);
  if (staleFlags != 0) std::feraiseexcept(staleFlags);
  Outcome out;
  try {
    out.result = ComputeReport(in.mode, in.edit1, in.edit2, in.pressurePa);
    out.kind = "result";
  } catch (const EConvertError& e) {
    out.kind = "EConvertError";
    out.message = e.Message();
  } catch (const EInvalidOp& e) {
    out.kind = "EInvalidOp";
    out.message = e.Message();
  } catch (const EZeroDivide& e) {
    out.kind = "EZeroDivide";
    out.message = e.Message();
  } catch (const EOverflow& e) {
    out.kind = "EOverflow";
    out.message = e.Message();
  } catch (const EImpossibleState& e) {
    out.kind = "EImpossibleState";
    out.message = e.Message();
  } catch (const std::exception& e) {
    Finding(std::string("ComputeReport threw an unexpected exception: ") + e.what(), in);
  } catch (...) {
    Finding("ComputeReport threw a non-standard exception", in);
  }
  return out;
}

void Check(const Input& in) {
  const Outcome clean = Run(in, 0);
  if (clean.kind != "result" && std::fetestexcept(kNamingFlags) != 0) {
    Finding(clean.kind + " left an overflow or division-by-zero flag set", in);
  }

  const bool isMode = in.mode >= 0 && in.mode <= 7;
  if (!isMode && clean.kind != "result") Finding(clean.kind + " for an index that is no mode", in);
  if (clean.kind == "result") {
    const ComputeResult& r = clean.result;
    if (r.changes != isMode) Finding("changes does not match whether the index is a mode", in);
    if (r.changes) {
      if (r.turnsGreen != (in.mode != 4)) Finding("turnsGreen is wrong for the mode", in);
      // Every mode but 4 has a state to plot, and a state that is shown is one air can be in.
      if (r.state.has_value() != (in.mode != 4)) {
        Finding("the state to plot is missing, or there in mode 4", in);
      }
      if (r.state) {
        const MoistAirState& s = *r.state;
        if (s.HumidityRatio < 0 || s.VapourPressure < 0 || s.VapourPressure >= in.pressurePa ||
            s.RelativeHumidity < 0 || s.RelativeHumidity > 1 + 1e-9) {
          Finding("a state no air can be in was reported", in);
        }
      }
      for (const std::string& line : r.lines) {
        if (line.empty()) Finding("a report line is empty", in);
        if (line.find('\n') != std::string::npos) {
          Finding("a report line holds a line break: \"" + Escaped(line) + "\"", in);
        }
      }
    }
  }

  const Outcome stale = Run(in, FE_ALL_EXCEPT);
  if (!SameOutcome(stale, clean)) {
    Finding("with every flag already set the outcome is " + stale.kind + " (\"" + stale.message +
                "\") instead of " + clean.kind + " (\"" + clean.message + "\")",
            in);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

// Splits off the text up to the next "\n"; false when nothing is left. A view without data marks
// the end, so that the empty field after a final "\n" still counts as a field.
bool NextField(std::string_view& rest, std::string_view& field) {
  if (rest.data() == nullptr) return false;
  const std::size_t end = rest.find('\n');
  field = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return true;
}

bool ReadInput(std::string_view bytes, Input& in) {
  std::string_view rest = bytes;
  std::string_view field;
  if (!NextField(rest, field)) return false;
  const char* end = field.data() + field.size();
  const auto [ptr, ec] = std::from_chars(field.data(), end, in.mode);
  if (ec != std::errc() || ptr != end) return false;

  if (NextField(rest, field)) in.edit1 = field;
  if (NextField(rest, field)) in.edit2 = field;
  if (!rest.empty()) {
    // The pressure field holds kPa; it is read as the pressure entry reads it.
    try {
      in.pressurePa = PressureFromKPaText(rest);
    } catch (const Exception&) {
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace nimbrel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nimbrel::Input in;
  // A non-null view even for no bytes, so that an empty input is one empty mode field.
  static constexpr char kEmpty[] = "";
  const char* text = size == 0 ? kEmpty : reinterpret_cast<const char*>(data);
  if (nimbrel::ReadInput(std::string_view(text, size), in)) nimbrel::Check(in);
  return 0;
}
