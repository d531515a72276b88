// SPDX-License-Identifier: MIT
#pragma once
// The worksheet's saved file: its bytes from the worksheet's contents and back, without any file
// system access (Worksheet does the reading, writing and moving aside). docs/worksheet-file.md
// describes the format for readers outside this program.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <vector>

#include "worksheet/state.hpp"

namespace nimbrel {

// The version this program writes, and the newest it reads.
inline constexpr int kWorksheetFileVersion = 1;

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
  NewerVersion,  // written by a newer version of the program, in a format this one cannot know
};

struct WorksheetFileReading {
  WorksheetFileProblem problem = WorksheetFileProblem::None;
  int version = 0;             // the file's version, when its first line could be read
  WorksheetContents contents;  // empty unless problem is None
};

// Reads a saved file. All or nothing: a file that is cut short anywhere, has a line out of
// place, a number that is not one, a repeated id, or a checksum that does not match is Damaged,
// and no state of it is returned. Losing only the final line break is not damage. Never throws.
WorksheetFileReading ReadWorksheetFile(QByteArrayView bytes);

// The CRC-32 of `bytes` (the polynomial of zlib and PNG, reflected, 0xFFFFFFFF in and out).
std::uint32_t Crc32(QByteArrayView bytes);

}  // namespace nimbrel
