// SPDX-License-Identifier: MIT
#pragma once
// The worksheet's saved file: its bytes from the worksheet's contents and back, without any file
// system access (Worksheet does the reading, writing and moving aside). docs/worksheet-file.md
// describes the format for readers outside this program.

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "worksheet/state.hpp"

namespace nimbrel {

// The version this program writes, and the newest whose meaning it knows. Version 2 keeps every
// state's recipe (the mode and values of a computed state) and marks a refused one; version 1
// files are read and upgraded.
inline constexpr int kWorksheetFileVersion = 2;

// The limits that save and restore share. A document never holds more than kMaxWorksheetStates
// states, a name never more than kMaxStateNameLength code units and a refusal never more than
// kMaxRefusalLength, so its file always stays under kMaxWorksheetFileBytes (a state line is at
// most some 1,500 bytes); a file larger than that is not read.
inline constexpr std::size_t kMaxWorksheetStates = 100'000;
inline constexpr qint64 kMaxWorksheetFileBytes = 192 * 1024 * 1024;

// Everything a worksheet keeps across restarts.
struct WorksheetContents {
  std::vector<WorksheetState> states;
  WorksheetSettings settings;
  std::uint64_t nextId = 1;  // the id the next new state gets; above every id in `states`
};

// The file for `contents`: UTF-8 lines, every number as the shortest decimal text that reads
// back to the same double, closed by a line with the state count and a CRC-32 of all the lines
// before it.
QByteArray WorksheetFileBytes(const WorksheetContents& contents);

enum class WorksheetFileProblem {
  None,          // read in full
  Damaged,       // not such a file, cut short, or altered: nothing of it is used
  NewerVersion,  // written by a newer version of the program: read as far as this one can
};

struct WorksheetFileReading {
  WorksheetFileProblem problem = WorksheetFileProblem::None;
  int version = 0;  // the file's version, when its first line could be read
  // For None, the file's contents; for NewerVersion, whether its lines could be read as this
  // version's (a newer version that only added to the format) and then what they hold.
  bool contentsRead = false;
  WorksheetContents contents;
};

// Reads a saved file. All or nothing: a file that is cut short anywhere, has a line out of
// place, a number that is not one, a repeated id, more than kMaxWorksheetStates states, a name
// longer than kMaxStateNameLength, or a checksum that does not match is Damaged, and no state of
// it is returned. Losing only the final line break is not damage. A version-1 file's computed
// states get the recipe of their dry bulb and humidity ratio. Never throws.
WorksheetFileReading ReadWorksheetFile(QByteArrayView bytes);

// The CRC-32 of `bytes` (the polynomial of zlib and PNG, reflected, 0xFFFFFFFF in and out).
std::uint32_t Crc32(QByteArrayView bytes);

}  // namespace nimbrel
