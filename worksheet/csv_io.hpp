// SPDX-License-Identifier: MIT
#pragma once
// The worksheet's CSV files: the whole list written out, and a file's good rows added to it. The
// text itself, both ways, is csv.hpp's; here are the file and the document.

#include <QString>
#include <cstddef>

#include "worksheet/csv.hpp"

namespace nimbrel {

class Worksheet;

// Exporting: %1 the path.
inline constexpr const char* kCsvExportFailedText = "无法导出：无法写入 %1。";
inline constexpr const char* kCsvUnreadableText = "无法导入：无法打开 %1。";

// Writes the worksheet's whole list as CSV (WorksheetCsvBytes) to `path`, atomically. Returns an
// empty string, or kCsvExportFailedText when the file cannot be written.
QString ExportWorksheetCsv(const Worksheet& worksheet, const QString& path);

// An import in two halves, so that the long one can run off the window's thread:
//   - ReadCsvFile reads the CSV at `path` (ReadWorksheetCsv) for a list that can take `room` more
//     states, touching no document: any thread. Its refusal is kCsvUnreadableText for a file that
//     cannot be opened or read, kCsvTooLargeText for one larger than kMaxCsvBytes, whose size is
//     checked before anything is read, or the reading's own (kWorksheetFullText, a cancel, …).
//   - ApplyCsvReading appends a reading's good rows to `worksheet` as one step
//     (Worksheet::AddImported) and returns the message for the user: the refusal, the list and
//     the saved file unchanged (also kWorksheetFullText when the states no longer fit), or
//     kCsvImportedText / kCsvImportedSkippingText, naming the first kCsvListedBadRows skipped
//     rows and then, where there are more, kCsvMoreBadRowsText.
CsvReading ReadCsvFile(const QString& path, std::size_t room, const CsvProgress& progress = {});
QString ApplyCsvReading(Worksheet& worksheet, CsvReading reading);

// Both halves at once, on this thread, for the room `worksheet` has.
QString ImportWorksheetCsv(Worksheet& worksheet, const QString& path);

}  // namespace nimbrel
