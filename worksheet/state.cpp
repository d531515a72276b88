// SPDX-License-Identifier: MIT
#include "worksheet/state.hpp"

#include <bit>
#include <cstring>

namespace nimbrel {

bool SameBits(const MoistAirState& a, const MoistAirState& b) {
  // MoistAirState is ten doubles and nothing else, so its bytes are exactly its fields' bits.
  static_assert(sizeof(MoistAirState) == 10 * sizeof(double));
  return std::memcmp(&a, &b, sizeof(MoistAirState)) == 0;
}

QString CleanStateName(const QString& name) {
  QString clean = name;
  if (clean.size() > kMaxStateNameLength) {
    qsizetype keep = kMaxStateNameLength;
    if (clean.at(keep - 1).isHighSurrogate()) --keep;
    clean.truncate(keep);
  }
  for (QChar& c : clean) {
    const QChar::Category category = c.category();
    if (category == QChar::Other_Control || category == QChar::Separator_Line ||
        category == QChar::Separator_Paragraph) {
      c = u' ';
    }
  }
  return clean;
}

}  // namespace nimbrel
