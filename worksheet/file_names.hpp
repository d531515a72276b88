// SPDX-License-Identifier: MIT
#pragma once
// Names of the files the program offers to write: a design's or a document's name made into one
// file's name that stays in the folder it is offered in, whatever the name holds.

#include <QString>

namespace nimbrel {

// The longest file name SafeFileName makes, in characters: well under the 255 bytes a Linux file
// system takes, even at three UTF-8 bytes a character, with room for a suffix.
inline constexpr int kMaxFileNameLength = 80;

// `name` as a single file's name: every path separator (/ and \), control character (line
// breaks, tabs, the C0 and C1 ranges, DEL) and character other systems refuse in a name
// (: * ? " < > |) becomes "_"; runs of spaces become one; spaces and dots are trimmed at both
// ends, so no name is "." or ".." or hidden; a name the old DOS devices use (CON, PRN, AUX, NUL,
// COM1–COM9, LPT1–LPT9, in any case, with or without a suffix) gets "_" in front; the result is
// cut to kMaxFileNameLength characters. `fallback` (itself made safe) when nothing is left.
QString SafeFileName(const QString& name, const QString& fallback);

}  // namespace nimbrel
