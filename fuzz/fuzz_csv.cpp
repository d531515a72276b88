// SPDX-License-Identifier: MIT
// Fuzzes the CSV importer (导入…): a spreadsheet file may come from anyone.
//
// Input: the bytes of a CSV file, as 导入… reads them.
//
// What must hold, whatever the bytes:
// - ReadWorksheetCsv returns; it never throws.
// - A refused file yields no state and no skipped row, and its message begins "无法导入：".
// - Otherwise at least one row was read or listed as skipped, and every state read is whole: a
// finite pressure above 0, ten finite values, a relative humidity of at most 1, a
//   name as a worksheet keeps it, no refusal, and the recipe of its own t and d (of saturation
//   at its t for saturated air), which gives the state back at its pressure.
// - What was read, exported again, is a file that imports without refusal, each row read or
//   listed.
// A broken rule aborts, so libFuzzer keeps the input.

#include <QByteArray>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_support.hpp"
#include "worksheet/csv.hpp"
#include "worksheet/recipes.hpp"

namespace nimbrel {
namespace {

[[noreturn]] void Finding(std::string_view what, QByteArrayView bytes) {
  std::fprintf(
      stderr, "\nFINDING: %.*s\n  file \"%s\"\n", static_cast<int>(what.size()), what.data(),
      Escaped(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))).c_str());
  std::abort();
}

CsvReading Read(QByteArrayView bytes) {
  try {
    return ReadWorksheetCsv(bytes);
  } catch (const std::exception& e) {
    Finding(std::string("ReadWorksheetCsv threw: ") + e.what(), bytes);
  } catch (...) {
    Finding("ReadWorksheetCsv threw a non-standard exception", bytes);
  }
}

// Whether the reading accounts for every state row of a file with `rows` of them: read or
// listed as skipped.
bool AccountsFor(const CsvReading& r, std::size_t rows) {
  return r.states.size() + static_cast<std::size_t>(r.badRowCount) == rows;
}

void Check(QByteArrayView bytes) {
  const CsvReading reading = Read(bytes);
  if (!reading.refusal.isEmpty()) {
    if (!reading.states.empty() || reading.badRowCount != 0) {
      Finding("a refused file yielded rows", bytes);
    }
    if (!reading.refusal.startsWith(QStringLiteral("无法导入："))) {
      Finding("a refusal without its opening: " + reading.refusal.toStdString(), bytes);
    }
    return;
  }
  if (reading.states.empty() && reading.badRowCount == 0) {
    Finding("an accepted file with neither states nor skipped rows", bytes);
  }
  for (const WorksheetState& s : reading.states) {
    const MoistAirState& m = s.state;
    if (!(std::isfinite(s.pressurePa) && s.pressurePa > 0)) {
      Finding("a state without a finite pressure above 0", bytes);
    }
    for (const double v : {m.Enthalpy, m.HumidityRatio, m.SatHumidityRatio, m.DryBulbTemp,
                           m.WetBulbTemp, m.DewPointTemp, m.RelativeHumidity, m.VapourPressure,
                           m.SatVapourPressure, m.SpecVolume}) {
      if (!std::isfinite(v)) Finding("a state with a value that is not finite", bytes);
    }
    if (!(m.RelativeHumidity <= 1 + 1e-9)) Finding("a state beyond saturation", bytes);
    if (s.name != CleanStateName(s.name)) Finding("a name the worksheet would not keep", bytes);
    if (!s.refusal.isEmpty() || s.id != 0) Finding("a state with a refusal or an id", bytes);
    const auto* recipe = std::get_if<ComputedOrigin>(&s.origin);
    if (recipe == nullptr ||
        (recipe->mode != DryBulbHumidityRatio &&
         !(recipe->mode == DryBulbRelHumidity && recipe->second == 1.0)) ||
        !std::isfinite(recipe->first) || !std::isfinite(recipe->second)) {
      Finding("a state without the recipe of its t and d, or of saturation at its t", bytes);
    }
    // The recipe gives back the state shown, at its pressure: all but a wet bulb or dew point
    // kept as printed.
    try {
      MoistAirState again = EvaluateRecipe(s.origin, s.pressurePa, {});
      again.WetBulbTemp = m.WetBulbTemp;
      again.DewPointTemp = m.DewPointTemp;
      if (!SameBits(again, m)) Finding("a recipe that does not give back its state", bytes);
    } catch (const std::exception& e) {
      Finding(std::string("a recipe that gives no state: ") + e.what(), bytes);
    }
  }

  const QByteArray exported = WorksheetCsvBytes(reading.states);
  const CsvReading again = Read(exported);
  if (reading.states.empty()) {
    // A header alone: refused as holding no state.
    if (again.refusal != QString::fromUtf8(kCsvNoRowsText)) {
      Finding("an export without rows is not refused as empty", bytes);
    }
    return;
  }
  if (!again.refusal.isEmpty()) {
    Finding("the export of what was read is refused: " + again.refusal.toStdString(), bytes);
  }
  if (!AccountsFor(again, reading.states.size())) {
    Finding("the export of what was read loses rows", bytes);
  }
}

}  // namespace
}  // namespace nimbrel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nimbrel::Check(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  return 0;
}
