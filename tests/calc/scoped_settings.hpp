// SPDX-License-Identifier: MIT
#pragma once
// Test helpers that change a process-wide setting for one scope and put it back however the scope
// ends, a failed assertion included.

#include <cstdlib>
#include <optional>
#include <string>

#include "calc/number_text.hpp"

namespace nimbrel::testing {

// The decimal mark `mark` for the scope; "." again after it.
class WithDecimalMark {
 public:
  explicit WithDecimalMark(char mark) { SetDecimalMark(mark); }
  ~WithDecimalMark() { SetDecimalMark('.'); }
  WithDecimalMark(const WithDecimalMark&) = delete;
  WithDecimalMark& operator=(const WithDecimalMark&) = delete;
};

// The environment variable `name` as it was when the scope began, restored (or removed) after it.
class KeepEnvironmentVariable {
 public:
  explicit KeepEnvironmentVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~KeepEnvironmentVariable() {
    if (saved_) {
      ::setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  KeepEnvironmentVariable(const KeepEnvironmentVariable&) = delete;
  KeepEnvironmentVariable& operator=(const KeepEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace nimbrel::testing
