// SPDX-License-Identifier: MIT
#pragma once
// The door of the design document: a worksheet's contents, as read from a file that may come
// from anyone, checked completely before any of it is kept. A file names its states' parents by
// id, so its recipes form a graph, and a hostile graph (a state built on itself, two states built
// on each other, a parent that never existed) or a hostile number (NaN, a flow of −0) must be
// refused here, with the line and the reason, rather than found later by the recompute.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "worksheet/file_format.hpp"

namespace nimbrel {

// The largest next-id a file may give. Ids are never reused, so every id the worksheet will
// still hand out must fit: 2⁶³ leaves more than any worksheet can ever use.
inline constexpr std::uint64_t kMaxWorksheetNextId = std::uint64_t{1} << 63;

// Why a file is refused, as the phrase after its line (no closing full stop). In each, %1 and %2
// are as listed; numbers are written as the file holds them (the shortest text that reads back
// to the same double).
inline constexpr const char* kFileNextIdText = "next-id %1 不在 1 到 %2 之间";  // next-id, max
inline constexpr const char* kFileAirFlowText = "风量 %1 不是大于 0 的有限数";  // the flow
inline constexpr const char* kFileRoomLoadText = "室内负荷 %1 不是有限的数";    // the load
// %1 the limit.
inline constexpr const char* kFileTooManyStatesText = "状态超过 %1 个的上限";
inline constexpr const char* kFileNameTooLongText = "状态的名称超过 %1 个字符的上限";
inline constexpr const char* kFileRefusalTooLongText = "状态的无法计算说明超过 %1 个字符的上限";
// %1 the id, %2 next-id.
inline constexpr const char* kFileIdText = "状态的编号 %1 应大于 0 且小于 next-id %2";
// %1 the id, %2 the line of the first state with it.
inline constexpr const char* kFileRepeatedIdText = "状态的编号 %1 与第 %2 行的状态重复";
// %1 the parent's id, %2 next-id.
inline constexpr const char* kFileParentIdText =
    "配方所依据的状态编号 %1 不会是本文件的状态：编号应大于 0 且小于 next-id %2";
inline constexpr const char* kFileSelfParentText = "状态的配方依据的是它自己（编号 %1）";
// %1 the ids around the cycle, "1 → 2 → 1" (cut short with "…" when long).
inline constexpr const char* kFileCycleText = "状态的配方成环（编号 %1），互相依赖，无法计算";
inline constexpr const char* kFilePressureText = "大气压力 %1 Pa 不是大于 0 的有限数";
// %1 the quantity (焓, 含湿量, …), %2 its value.
inline constexpr const char* kFileValueText = "状态的%1 %2 不是有限的数";
// The recipes. %1 the value.
inline constexpr const char* kFileModeText = "配方的已知方式 %1 不存在";
inline constexpr const char* kFileEnthalpyOnlyModeText =
    "配方的已知方式 %1 只求湿球温度，不能确定状态";
inline constexpr const char* kFileKnownValueText = "配方的第%1个已知值 %2 不是有限的数";  // 一/二
inline constexpr const char* kFileMixBasisText = "混合的计量方式不存在";
inline constexpr const char* kFileMixAmountText =
    "混合的第%1股流量 %2 不是大于 0 的有限数";  // 一/二
inline constexpr const char* kFileEpsilonText = "热湿比 ε 是 %1，不是数";
inline constexpr const char* kFileEpsilonTargetText = "热湿比线的目标不存在";
inline constexpr const char* kFileTargetHumidityText =
    "目标相对湿度 %1 不在大于 0、不超过 1 的范围内";
// A process step: %1 what the value is (终点值, 第一个值, 第二个值, or its own name), %2 the value,
// %3 the range it must lie in.
inline constexpr const char* kFileStepKindText = "过程步骤的种类或终点不存在，或终点与种类不符";
inline constexpr const char* kFileStepValueText = "过程步骤的%1 %2 不是有限的数";
inline constexpr const char* kFileStepRangeText = "过程步骤的%1 %2 不在 %3 之内";
inline constexpr const char* kFileStepExhaustText = "只有热回收步骤才有排风状态";
inline constexpr const char* kFilePairQuantityText = "配方的已知量不存在";
inline constexpr const char* kFileDesignKindText = "系统设计的种类、状态点或选项不存在";
inline constexpr const char* kFileDesignValueText = "系统设计的%1 %2 不是有效的数";  // what, value
// The air flow's basis: %1 the id, %2 next-id.
inline constexpr const char* kFileAirFlowBasisText =
    "风量换算所依据的状态编号 %1 应大于 0 且小于 next-id %2";
inline constexpr const char* kFileTargetTempDifferenceText = "送风温差 %1 K 不是不为 0 的有限数";

// A fault of a file: the line it lies on (1 for the first line; the lines as WorksheetFileBytes
// lays them out, so the i-th state, from 0, is on line kFirstStateLine + i) and the reason.
struct WorksheetFileFault {
  std::size_t line = 0;
  QString reason;
};

// Checks `contents` completely; returns the first fault in the order of the file's lines, or
// nothing when every rule holds:
//   - next-id lies in 1 … kMaxWorksheetNextId; the air flow (or the volume not yet converted),
//     when set, is a finite number above 0, the state it is converted at an id below next-id,
//     the room load a finite number;
//   - at most kMaxWorksheetStates states; every name at most kMaxStateNameLength code units,
//     every refusal at most kMaxRefusalLength;
//   - every id lies in 1 … next-id − 1 and is given once;
//   - every parent a recipe names is another state of the file, or an id below next-id that the
//     file no longer holds (a state since removed, whose dependents keep their values); never the
//     state itself; and the recipes form no cycle;
//   - the pressure is a finite number above 0, the ten values are finite, and each recipe's
//     numbers lie in their domain (CheckRecipe in validate.cpp, one function per kind). A state
//     marked refused keeps the recipe the user typed, which may lie outside its domain (that is
//     why it gives no state), so for it only what the file can hold is checked: finite numbers
//     (ε may be ±∞, never NaN) and modes, bases and targets that exist.
// The cycle check walks the graph with a worklist, never recursion. Never throws.
std::optional<WorksheetFileFault> ValidateWorksheetContents(const WorksheetContents& contents);

}  // namespace nimbrel
