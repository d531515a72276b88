// SPDX-License-Identifier: MIT
#include "worksheet/csv_io.hpp"

#include <QDir>
#include <QFile>
#include <utility>

#include "worksheet/csv.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/store.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

QString ExportWorksheetCsv(const Worksheet& worksheet, const QString& path) {
  if (WriteFileWhole(path, WorksheetCsvBytes(worksheet.States()))) return {};
  return QString::fromUtf8(kCsvExportFailedText).arg(QDir::toNativeSeparators(path));
}

QString ImportWorksheetCsv(Worksheet& worksheet, const QString& path) {
  const QString unreadable =
      QString::fromUtf8(kCsvUnreadableText).arg(QDir::toNativeSeparators(path));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return unreadable;
  // The size comes from the file system; a file too large is never read into memory.
  if (file.size() > kMaxCsvBytes) return QString::fromUtf8(kCsvTooLargeText);
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return unreadable;
  CsvReading reading = ReadWorksheetCsv(bytes);
  if (!reading.refusal.isEmpty()) return reading.refusal;
  const int added = static_cast<int>(reading.states.size());
  if (!worksheet.AddImported(std::move(reading.states))) {
    return QString::fromUtf8(kWorksheetFullText).arg(kMaxWorksheetStates);
  }
  if (reading.badRows.isEmpty()) {
    return QString::fromUtf8(kCsvImportedText).arg(added);
  }
  return QString::fromUtf8(kCsvImportedSkippingText)
      .arg(QString::number(added), QString::number(reading.badRows.size()),
           reading.badRows.join(u'；'));
}

}  // namespace nimbrel
