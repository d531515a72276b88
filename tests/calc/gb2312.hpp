// SPDX-License-Identifier: MIT
#pragma once
// Test helper: a UTF-8 text in GB2312, the code page the report's byte counts are defined in,
// through glibc's iconv. Throws std::runtime_error when a character has no GB2312 form.

#include <iconv.h>

#include <stdexcept>
#include <string>

namespace nimbrel::testing {

inline std::string ToGb2312(const std::string& utf8) {
  iconv_t cd = iconv_open("GB2312", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no GB2312 converter");
  std::string in = utf8;
  std::string out(in.size() * 2 + 8, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1) || inLeft != 0) {
    throw std::runtime_error("not representable in GB2312: " + utf8);
  }
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace nimbrel::testing
