// SPDX-License-Identifier: MIT
#pragma once
// The worksheet's saved file: its bytes from the worksheet's contents and back, without any file
// system access (Worksheet does the reading, writing and moving aside). docs/worksheet-file.md
// describes the format for readers outside this program.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "worksheet/project.hpp"
#include "worksheet/state.hpp"

namespace nimbrel {

// The version this program writes, and the newest whose meaning it knows. Version 3 keeps the
// file's particulars and the names of its designs after its states; version 2 keeps every
// state's recipe (the mode and values of a computed state) and marks a refused one; files of
// versions 1 and 2 are read and upgraded, with no particulars and no names.
inline constexpr int kWorksheetFileVersion = 3;

// The limits that save and restore share. A document never holds more than kMaxWorksheetStates
// states, a name never more than kMaxStateNameLength code units and a refusal never more than
// kMaxRefusalLength, so its file always stays under kMaxWorksheetFileBytes (a state line is at
// most some 1,500 bytes); a file larger than that is not read.
inline constexpr std::size_t kMaxWorksheetStates = 100'000;
inline constexpr qint64 kMaxWorksheetFileBytes = 192 * 1024 * 1024;

// The line of a file that holds its first state: the version, next-id, the air flow and the room
// load come before it.
inline constexpr std::size_t kFirstStateLine = 5;

// Everything a worksheet keeps across restarts.
struct WorksheetContents {
  std::vector<WorksheetState> states;
  WorksheetSettings settings;
  std::uint64_t nextId = 1;  // the id the next new state gets; above every id in `states`
  ProjectInfo project;       // the file's particulars
  DesignNames designNames;   // the names given to its system designs
};

// The file for `contents`: UTF-8 lines, every number as the shortest decimal text that reads
// back to the same double, the particulars and the design names with a backslash, tab, LF and
// CR escaped (\\ \t \n \r), closed by a line with the state count and a CRC-32 of all the
// lines before it. A name for a chain no state of `contents` belongs to, or a blank one, is left
// out.
QByteArray WorksheetFileBytes(const WorksheetContents& contents);

enum class WorksheetFileProblem {
  None,          // read in full
  Damaged,       // not such a file, cut short, or altered: nothing of it is used
  NewerVersion,  // written by a newer version of the program: read as far as this one can
};

// Why a file whose lines could be told apart is refused: %1 the line (1 for the first), %2 the
// reason (the texts below, or validate.hpp's).
inline constexpr const char* kWorksheetLineFaultText = "第 %1 行：%2";
// %1 the count the end line claims, %2 the limit.
inline constexpr const char* kFileClaimedCountText = "文件写明有 %1 个状态，超过 %2 个的上限";
// %1 the count the end line claims, %2 the state lines found.
inline constexpr const char* kFileCountMismatchText = "文件写明有 %1 个状态，实际有 %2 个状态行";
inline constexpr const char* kFileLineUnreadableText =
    "这一行无法读取：字段数不对，或有字段不是应有的值";
// %1 the text of the field (its first 24 bytes, then "…").
inline constexpr const char* kFileIdUnreadableText =
    "状态的编号“%1”不是 0 到 18446744073709551615 之间的整数";
inline constexpr const char* kFileParentUnreadableText =
    "配方所依据的状态编号“%1”不是 0 到 18446744073709551615 之间的整数";
inline constexpr const char* kFileNumberUnreadableText = "“%1”不是数";
// %1 the recipe's kind as the file writes it.
inline constexpr const char* kFileRecipeUnreadableText =
    "配方“%1”无法读取：字段数不对，或有字段不是应有的值";

// A design's name for a design the file does not hold (%1 the chain's id), and one named twice or
// out of order.
inline constexpr const char* kFileDesignNameUnknownText = "名称所指的设计（编号 %1）不在文件中";
inline constexpr const char* kFileDesignNameOrderText = "设计的名称须按设计编号从小到大各写一次";
// A particular or a design's name longer than its limit (%1), or written with a backslash that
// starts no escape the format knows.
inline constexpr const char* kFileTextTooLongText = "文字超过 %1 个字符的上限";
inline constexpr const char* kFileTextEscapeText = "文字中的反斜杠“\\”后须是 \\、t、n 或 r";

struct WorksheetFileReading {
  WorksheetFileProblem problem = WorksheetFileProblem::None;
  int version = 0;  // the file's version, when its first line could be read
  // For Damaged, why (kWorksheetLineFaultText), when the file's checksum held, so that its lines
  // could be told apart: the first line at fault and its reason. Empty for a file that is cut
  // short, altered, or not such a file at all.
  QString message;
  // For None, the file's contents; for NewerVersion, whether its lines could be read as this
  // version's (a newer version that only added to the format) and then what they hold.
  bool contentsRead = false;
  WorksheetContents contents;
};

// Reads a saved file, which may come from anyone. All or nothing: a file that is cut short
// anywhere, or whose checksum does not match, is Damaged; so is one whose lines are out of place
// or hold a field that is not what it should be, and one whose contents fail
// ValidateWorksheetContents (validate.hpp: ids, parents, cycles, numbers and their domains, the
// limits), each with `message` naming the line and the reason. No state of a damaged file is
// returned. Losing only the final line break is not damage. Memory stays bounded by the input:
// the claimed state count is checked against kMaxWorksheetStates and against the lines present
// before anything is reserved, and a name or refusal too long is refused before it is
// converted. A version-1 file's computed states get the recipe of their dry bulb and humidity
// ratio. The particulars and design names (version 3) are read back as CleanProjectInfo and
// CleanStateName keep them; a name for a design the file does not hold is Damaged. Never throws.
WorksheetFileReading ReadWorksheetFile(QByteArrayView bytes);

// The CRC-32 of `bytes` (the polynomial of zlib and PNG, reflected, 0xFFFFFFFF in and out).
std::uint32_t Crc32(QByteArrayView bytes);

}  // namespace nimbrel
