// SPDX-License-Identifier: MIT
#pragma once
// The lines drawn between the states of the chart: the steps of a design. Each joins two markers
// and may carry a text, the process's heat-moisture ratio ("ε = 12500"), that the label layout
// places on the line where there is room.

#include <cstddef>
#include <string>

namespace nimbrel {

// How a line between two states is drawn.
enum class ChartLinkKind {
  Process,      // a state and the one its process step started from: a solid line with an arrowhead
  MixParent,    // a mixed state and one of its two streams, or a state after heat recovery and the
                // exhaust air it took heat from: a dashed line
  EpsilonLine,  // a state found on the heat-moisture-ratio line through another: solid, in colour
  Chosen,       // the two states chosen in the list: a broad highlighted line
};

struct ChartLink {
  std::size_t from = 0;  // the index of the marker the line starts at
  std::size_t to = 0;    // and of the one it ends at
  ChartLinkKind kind = ChartLinkKind::Process;
  std::string label;  // the text written on the line; empty for none

  friend bool operator==(const ChartLink&, const ChartLink&) = default;
};

}  // namespace nimbrel
