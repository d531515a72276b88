// SPDX-License-Identifier: MIT
#pragma once
// What the fuzz targets share.

#include <cstdio>
#include <string>
#include <string_view>

namespace nimbrel {

// The text with every byte outside printable ASCII as \xNN, so a finding names its input exactly.
inline std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

}  // namespace nimbrel
