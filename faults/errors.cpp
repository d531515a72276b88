// SPDX-License-Identifier: MIT
#include "faults/errors.hpp"

namespace nimbrel {

EConvertError EConvertError::NotAFloat(std::string_view text) {
  std::string message;
  // The two quotes and the 36-character wording add 38 characters, within the 42 reserved, so the
  // appends never reallocate.
  message.reserve(text.size() + 42);
  message += '\'';
  message += text;
  message += "' is not a valid floating point value";
  return EConvertError(std::move(message));
}

}  // namespace nimbrel
