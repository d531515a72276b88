// SPDX-License-Identifier: MIT
#include "worksheet/project.hpp"

namespace nimbrel {
namespace {

bool IsLineBreak(QChar c) {
  return c == u'\n' || c.category() == QChar::Separator_Line ||
         c.category() == QChar::Separator_Paragraph;
}

// `text` cut to `limit` code units, never inside a surrogate pair.
QString Cut(QString text, qsizetype limit) {
  if (text.size() > limit) {
    qsizetype keep = limit;
    if (text.at(keep - 1).isHighSurrogate()) --keep;
    text.truncate(keep);
  }
  return text;
}

}  // namespace

QString CleanProjectText(const QString& text, bool lines) {
  QString clean = text;
  // A CR LF pair, or a CR alone, is one line break, as editors on every platform mean it.
  clean.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  clean.replace(u'\r', u'\n');
  for (QChar& c : clean) {
    if (lines && IsLineBreak(c)) {
      c = u'\n';
    } else if (c.category() == QChar::Other_Control || IsLineBreak(c)) {
      c = u' ';
    }
  }
  return Cut(std::move(clean), lines ? kMaxProjectNotesLength : kMaxProjectTextLength);
}

ProjectInfo CleanProjectInfo(const ProjectInfo& info) {
  return {CleanProjectText(info.project, false),  CleanProjectText(info.system, false),
          CleanProjectText(info.designer, false), CleanProjectText(info.checker, false),
          CleanProjectText(info.date, false),     CleanProjectText(info.notes, true)};
}

}  // namespace nimbrel
