// SPDX-License-Identifier: MIT
// Fuzzes the CSV importer's streaming: the limit met as the rows come, and a reading stopped
// part way (导入… with 取消).
//
// Input: two bytes, then the bytes of a CSV file. The first byte is the room the list has left
// (byte % 8 states); the second, when not 0, the call of the progress report that says stop.
//
// What must hold, whatever the bytes, against the same file read with room for every state:
// - ReadWorksheetCsv returns; it never throws.
// - With less room: a file whose good rows do not all fit is refused with the full list's
//   message, one whose rows fit reads exactly as it does with room for all; a file refused
//   whole is refused, with its own message or, where the limit comes first, the full list's.
// - The progress reports come in order, never past the end of the text; a reading told to stop is
// refused with the cancel message, and one
//   that is never told reads as it does without reports.
// - Every skipped row is counted, at most kCsvListedBadRows are named, and they are the first.
// A broken rule aborts, so libFuzzer keeps the input.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.hpp"
#include "worksheet/csv.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {
namespace {

[[noreturn]] void Finding(std::string_view what, QByteArrayView bytes) {
  std::fprintf(
      stderr, "\nFINDING: %.*s\n  file \"%s\"\n", static_cast<int>(what.size()), what.data(),
      Escaped(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))).c_str());
  std::abort();
}

CsvReading Read(QByteArrayView bytes, std::size_t room, const CsvProgress& progress) {
  try {
    return ReadWorksheetCsv(bytes, room, progress);
  } catch (const std::exception& e) {
    Finding(std::string("ReadWorksheetCsv threw: ") + e.what(), bytes);
  } catch (...) {
    Finding("ReadWorksheetCsv threw a non-standard exception", bytes);
  }
}

bool SameReading(const CsvReading& a, const CsvReading& b) {
  if (a.refusal != b.refusal || a.badRows != b.badRows || a.badRowCount != b.badRowCount ||
      a.states.size() != b.states.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.states.size(); ++i) {
    const WorksheetState& x = a.states[i];
    const WorksheetState& y = b.states[i];
    if (!SameBits(x.state, y.state) || x.pressurePa != y.pressurePa || x.name != y.name) {
      return false;
    }
  }
  return true;
}

void Check(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const std::size_t room = data[0] % 8;
  const int stopAt = data[1];
  const QByteArrayView bytes(reinterpret_cast<const char*>(data + 2),
                             static_cast<qsizetype>(size - 2));

  const CsvReading whole = Read(bytes, kMaxWorksheetStates, {});
  if (whole.badRows.size() > kCsvListedBadRows || whole.badRowCount < whole.badRows.size()) {
    Finding("skipped rows named beyond the few, or more named than counted", bytes);
  }
  if (whole.badRows.size() < kCsvListedBadRows && whole.badRowCount != whole.badRows.size()) {
    Finding("skipped rows counted but not named", bytes);
  }

  const CsvReading limited = Read(bytes, room, {});
  const QString full = QString::fromUtf8(kWorksheetFullText).arg(kMaxWorksheetStates);
  if (!whole.refusal.isEmpty()) {
    // Refused either way; with less room the limit may be met before the row that refuses it.
    if (limited.refusal != whole.refusal && limited.refusal != full) {
      Finding("a file refused whole is read with less room", bytes);
    }
    if (!limited.states.empty()) Finding("a refused reading yielded states", bytes);
  } else if (whole.states.size() > room) {
    if (limited.refusal != full) Finding("more states than the room, not refused as full", bytes);
    if (!limited.states.empty()) Finding("a refused reading yielded states", bytes);
  } else if (!SameReading(limited, whole)) {
    Finding("a reading whose rows fit differs from one with room for all", bytes);
  }

  int calls = 0;
  qsizetype last = -1;
  const CsvReading stopped = Read(bytes, kMaxWorksheetStates, [&](qsizetype done, qsizetype total) {
    if (done < last || done > total || total < 0) Finding("progress out of order", bytes);
    last = done;
    return stopAt == 0 || ++calls < stopAt;
  });
  if (stopAt != 0 && calls >= stopAt) {
    if (stopped.refusal != QString::fromUtf8(kCsvCancelledText) || !stopped.states.empty()) {
      Finding("a stopped reading is not refused as cancelled", bytes);
    }
  } else if (!SameReading(stopped, whole)) {
    Finding("a reading with progress reports differs from one without", bytes);
  }
}

}  // namespace
}  // namespace nimbrel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nimbrel::Check(data, size);
  return 0;
}
