// SPDX-License-Identifier: MIT
#include "worksheet/figures.hpp"

#include <cmath>
#include <string>

#include "calc/number_text.hpp"
#include "faults/errors.hpp"

namespace nimbrel {

QString FigureText(double value, int decimals) {
  if (std::isinf(value)) return value > 0 ? QStringLiteral("∞") : QStringLiteral("−∞");
  const std::string written = FormatGeneral(value, kWrittenDigits);
  // The short text is the value's own when it reads back to the very same double: then nothing
  // was rounded away, and the figure is shown as it was written.
  bool same = false;
  try {
    same = StoreAsDouble(ParseNumberText(written)) == value;
  } catch (const Exception&) {
    same = false;
  }
  return QString::fromStdString(same ? written : FormatFixed(value, 15, decimals));
}

}  // namespace nimbrel
