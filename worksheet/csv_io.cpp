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

CsvReading ReadCsvFile(const QString& path, std::size_t room, const CsvProgress& progress) {
  CsvReading refused;
  refused.refusal = QString::fromUtf8(kCsvUnreadableText).arg(QDir::toNativeSeparators(path));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return refused;
  // The size comes from the file system; a file too large is never read into memory.
  if (file.size() > kMaxCsvBytes) {
    refused.refusal = QString::fromUtf8(kCsvTooLargeText);
    return refused;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return refused;
  return ReadWorksheetCsv(bytes, room, progress);
}

QString ApplyCsvReading(Worksheet& worksheet, CsvReading reading) {
  if (!reading.refusal.isEmpty()) return reading.refusal;
  const int added = static_cast<int>(reading.states.size());
  try {
    if (!worksheet.AddImported(std::move(reading.states))) {
      return QString::fromUtf8(kWorksheetFullText).arg(kMaxWorksheetStates);
    }
  } catch (const EImpossibleState& refusal) {
    // A received file whose ids are nearly used up takes no more rows: said in the message
    // line, as the list's other refusals of an import are, and nothing is added.
    return QString::fromStdString(refusal.Message());
  }
  if (reading.badRowCount == 0) return QString::fromUtf8(kCsvImportedText).arg(added);
  QString listed = reading.badRows.join(u'；');
  if (reading.badRowCount > reading.badRows.size()) {
    listed +=
        u'；' +
        QString::fromUtf8(kCsvMoreBadRowsText).arg(reading.badRowCount - reading.badRows.size());
  }
  return QString::fromUtf8(kCsvImportedSkippingText)
      .arg(QString::number(added), QString::number(reading.badRowCount), listed);
}

QString ImportWorksheetCsv(Worksheet& worksheet, const QString& path) {
  const std::size_t count = static_cast<std::size_t>(worksheet.Count());
  return ApplyCsvReading(
      worksheet, ReadCsvFile(path, count < kMaxWorksheetStates ? kMaxWorksheetStates - count : 0));
}

}  // namespace nimbrel
