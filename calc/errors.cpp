/*
 * Builds the conversion error's message and the error box's text, which ends with a full stop
 * added where needed.
 */
#include "calc/errors.hpp"

namespace nimbrel {

EConvertError EConvertError::NotAFloat(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 42);
  message += '\'';
  message += text;
  message += "' is not a valid floating point value";
  return EConvertError(std::move(message));
}

std::string ErrorBoxText(const std::exception& error) {
  std::string text = error.what();
  // A last byte coded at or below '.', such as '!' or ')', gets none.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
    text += '.';
  }
  return text;
}

}  // namespace nimbrel
