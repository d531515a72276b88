// SPDX-License-Identifier: MIT
#include "faults/errors.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace nimbrel {
namespace {

// Each fault is caught through EMathError and must also convert to EExternal and to Exception, so
// a handler for either base catches it.
TEST(Errors, FloatingPointFaultsCarryTheirMessagesAndSitUnderEMathError) {
  struct Row {
    const char* name;
    std::function<void()> raise;
    const char* message;
  };
  const Row rows[] = {
      {"invalid", [] { throw EInvalidOp(); }, "Invalid floating point operation"},
      {"zero divide", [] { throw EZeroDivide(); }, "Floating point division by zero"},
      {"overflow", [] { throw EOverflow(); }, "Floating point overflow"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      row.raise();
      // Reached only if the lambda returns without throwing.
      ADD_FAILURE() << "nothing thrown";
    } catch (const EMathError& e) {
      EXPECT_STREQ(e.what(), row.message);
      EXPECT_NE(dynamic_cast<const EExternal*>(&e), nullptr);
      EXPECT_NE(dynamic_cast<const Exception*>(&e), nullptr);
    }
  }
}

// The text goes between single quotes unchanged, so format directives, an embedded NUL and a
// 100001-character paste all come back byte for byte.
TEST(Errors, ConvertErrorInsertsTheTextLiterally) {
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {"plain", "abc"},
      {"empty", ""},
      {"format directives", "%s%n%d%%"},
      {"quotes and blanks", " 'x' \"y\" "},
      {"embedded NUL", std::string("1\0002", 3)},
      {"very long paste", std::string(100000, '9') + "x"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const EConvertError e = EConvertError::NotAFloat(row.text);
    EXPECT_EQ(e.Message(), "'" + row.text + "' is not a valid floating point value");
    const Exception& asRoot = e;
    // Unlike the floating-point faults, a conversion error derives from Exception but not from
    // EExternal.
    EXPECT_EQ(dynamic_cast<const EExternal*>(&asRoot), nullptr);
  }
}

}  // namespace
}  // namespace nimbrel
