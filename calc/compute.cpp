#include "calc/compute.hpp"

#include "calc/number_text.hpp"

namespace nimbrel {
namespace {

double EntryValue(std::string_view text) { return StoreAsDouble(ParseNumberText(text)); }

}  // namespace

ComputeResult ComputeReport(int modeIndex, std::string_view edit1, std::string_view edit2,
                            double pressure) {
  ComputeResult result;
  if (modeIndex < 0 || modeIndex > 7) return result;
  const auto mode = static_cast<KnownConditionMode>(modeIndex);

  double first = 0;
  double second = 0;
  switch (mode) {
    case EnthalpyOnly:
      // One value; the hidden second field holds a blank and is never read.
      first = EntryValue(edit1);
      break;
    case DewPointSatHumidity:
      second = EntryValue(edit2);
      first = EntryValue(edit1);
      break;
    default:
      first = EntryValue(edit1);
      second = EntryValue(edit2);
      break;
  }
  result.state = SolveKnownCondition(mode, first, second, pressure);
  result.lines = ReportLines(mode, result.state);
  result.turnsGreen = ReportTurnsGreen(mode);
  result.changes = true;
  return result;
}

}  // namespace nimbrel
