// SPDX-License-Identifier: MIT
#include "worksheet/file_names.hpp"

#include <QStringList>

namespace nimbrel {

namespace {

bool Refused(QChar c) {
  // Control characters: C0, DEL and C1, and any other the Unicode tables count as control.
  if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) return true;
  if (c.category() == QChar::Other_Control) return true;
  // Line and paragraph separators would break a name across lines as a line break does.
  if (c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph) {
    return true;
  }
  return QStringLiteral("/\\:*?\"<>|").contains(c);
}

// Whether `name` is one of the device names Windows keeps, on its own or before a suffix.
bool DeviceName(const QString& name) {
  static const QStringList kDevices = {
      "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
      "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  const QString stem = name.section(u'.', 0, 0).trimmed();
  return kDevices.contains(stem, Qt::CaseInsensitive);
}

QString Cleaned(const QString& name) {
  QString cleaned;
  cleaned.reserve(name.size());
  for (const QChar c : name) cleaned += Refused(c) ? QChar(u'_') : c;
  // One space between words; a tab or an ideographic space is a space too.
  cleaned = cleaned.simplified();
  // No leading dot (a hidden file, "." or ".."), no trailing dot or space (which some systems
  // drop, so that the file would not be the one named).
  while (!cleaned.isEmpty() && (cleaned.front() == u'.' || cleaned.front().isSpace())) {
    cleaned.remove(0, 1);
  }
  while (!cleaned.isEmpty() && (cleaned.back() == u'.' || cleaned.back().isSpace())) {
    cleaned.chop(1);
  }
  if (cleaned.size() > kMaxFileNameLength) {
    cleaned.truncate(kMaxFileNameLength);
    // A surrogate pair is not split: a half of it is no character.
    if (cleaned.back().isHighSurrogate()) cleaned.chop(1);
    while (!cleaned.isEmpty() && (cleaned.back() == u'.' || cleaned.back().isSpace())) {
      cleaned.chop(1);
    }
  }
  if (!cleaned.isEmpty() && DeviceName(cleaned)) cleaned.prepend(u'_');
  return cleaned;
}

}  // namespace

QString SafeFileName(const QString& name, const QString& fallback) {
  const QString cleaned = Cleaned(name);
  return cleaned.isEmpty() ? Cleaned(fallback) : cleaned;
}

}  // namespace nimbrel
