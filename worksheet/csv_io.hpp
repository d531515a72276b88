// SPDX-License-Identifier: MIT
#pragma once
// The worksheet's CSV files: the whole list written out, and a file's good rows added to it. The
// text itself, both ways, is csv.hpp's; here are the file and the document.

#include <QString>

namespace nimbrel {

class Worksheet;

// Exporting: %1 the path.
inline constexpr const char* kCsvExportFailedText = "无法导出：无法写入 %1。";
inline constexpr const char* kCsvUnreadableText = "无法导入：无法打开 %1。";

// Writes the worksheet's whole list as CSV (WorksheetCsvBytes) to `path`, atomically. Returns an
// empty string, or kCsvExportFailedText when the file cannot be written.
QString ExportWorksheetCsv(const Worksheet& worksheet, const QString& path);

// Reads a CSV from `path` (ReadWorksheetCsv) and appends its good rows to `worksheet` as one step
// (Worksheet::AddImported). Returns the message for the user: a refusal, the list and the saved
// file unchanged (kCsvUnreadableText for a file that cannot be opened or read, kCsvTooLargeText
// for one larger than kMaxCsvBytes, whose size is checked before anything is read, the reading's
// own refusal, kWorksheetFullText when its states would not all fit), or kCsvImportedText /
// kCsvImportedSkippingText.
QString ImportWorksheetCsv(Worksheet& worksheet, const QString& path);

}  // namespace nimbrel
