#pragma once
// Nimbrel's error tree. Every failure the user can meet is one of these objects; each carries the
// exact text that the error box shows (before the box adds its full stop, see ErrorBoxText).
//
//   Exception
//   ├── EConvertError          an entry text that is not a number
//   └── EExternal              faults reported by the processor
//       └── EMathError         floating-point faults
//           ├── EInvalidOp     0/0, logarithm of a negative number, ...
//           ├── EZeroDivide    a nonzero number divided by 0, logarithm of 0
//           └── EOverflow      a result beyond the range of its format
//
// The physics and calculation layers throw them; only the application's one catch-all of the
// event dispatch catches them.

#include <exception>
#include <string>
#include <string_view>

namespace nimbrel {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  // The user-visible message, without the full stop that the error box appends.
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
  // "'<text>' is not a valid floating point value", the text inserted literally (never read as a
  // format), blanks included.
  static EConvertError NotAFloat(std::string_view text);
};

class EExternal : public Exception {
 public:
  using Exception::Exception;
};

class EMathError : public EExternal {
 public:
  using EExternal::EExternal;
};

class EInvalidOp : public EMathError {
 public:
  EInvalidOp() : EMathError("Invalid floating point operation") {}
};

class EZeroDivide : public EMathError {
 public:
  EZeroDivide() : EMathError("Floating point division by zero") {}
};

class EOverflow : public EMathError {
 public:
  EOverflow() : EMathError("Floating point overflow") {}
};

// The text of the error box for `error`: its message, with a full stop appended when the message
// is not empty and its last character sorts after "." (so "abc" gets one, "abc." and "abc!" do
// not). A multi-byte character is judged by its lead byte, which in UTF-8 always sorts after ".",
// as every continuation byte does.
std::string ErrorBoxText(const std::exception& error);

}  // namespace nimbrel
