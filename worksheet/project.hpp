// SPDX-License-Identifier: MIT
#pragma once
// What a design file says about the job it belongs to, beside its states: the particulars that
// head a report (project, system or room, who designed and who checked it, when, remarks), and
// the names the engineer gave the system designs it holds. Plain values, kept in the file.

#include <QString>
#include <cstdint>
#include <map>

namespace nimbrel {

// The particulars of a design file (项目信息): free text, each one line, empty until typed.
struct ProjectInfo {
  QString project;   // 项目名称
  QString system;    // 系统/房间
  QString designer;  // 设计人
  QString checker;   // 校对
  QString date;      // 日期, as the engineer writes it
  QString notes;     // 备注

  friend bool operator==(const ProjectInfo&, const ProjectInfo&) = default;
};

// The longest particular a file keeps, in UTF-16 code units: the remarks, which may run over
// several lines, and each of the others, one line each.
inline constexpr qsizetype kMaxProjectTextLength = 200;
inline constexpr qsizetype kMaxProjectNotesLength = 2000;

// `text` as a particular is kept: cut to its limit (never inside a surrogate pair), every control
// character a blank, and every line break too unless `lines` (the remarks), where CR LF, CR and
// the Unicode line and paragraph separators become one LF.
QString CleanProjectText(const QString& text, bool lines);
// Every field of `info` cleaned so (the remarks with their lines).
ProjectInfo CleanProjectInfo(const ProjectInfo& info);

// The names given to system designs, by their chain (DesignOrigin::chain). A design without an
// entry goes by its default name, its kind and a number ("夏季一次回风 1"). A name is kept as a
// state's name is (CleanStateName: one line, at most kMaxStateNameLength code units).
using DesignNames = std::map<std::uint64_t, QString>;

}  // namespace nimbrel
