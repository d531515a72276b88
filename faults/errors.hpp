// SPDX-License-Identifier: MIT
#pragma once
// Nimbrel's error tree, the bottom layer (target faults) with the floating-point fault check of
// fp_fault.hpp. Every failure the user can meet is one of these objects; each carries the exact
// text that the user reads, before the error box's own punctuation rule is applied to it.
//
//   Exception
//   ├── EConvertError          an entry text that is not a number
//   ├── EImpossibleState       values that describe no state of moist air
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

// Values that describe no state of moist air: a pressure that is not positive, a humidity ratio,
// vapour pressure or relative humidity outside its physical range, an enthalpy too low for any
// wet bulb. Not a floating-point fault: the arithmetic went well, the answer is not air. The
// message, in Chinese like the rest of the window, names the quantity and its limit; the texts
// are the constants below, one per cause.
class EImpossibleState : public Exception {
 public:
  using Exception::Exception;
};

// The messages of EImpossibleState, one per cause.
inline constexpr const char* kPressureNotPositiveText = "该状态不存在：大气压力必须大于0";
inline constexpr const char* kNegativeHumidityRatioText = "该状态不存在：含湿量小于0";
inline constexpr const char* kNegativeVapourPressureText = "该状态不存在：水蒸气分压力小于0";
inline constexpr const char* kVapourPressureAtTotalText =
    "该状态不存在：水蒸气分压力不小于大气压力";
inline constexpr const char* kNegativeRelativeHumidityText = "该状态不存在：相对湿度小于0";
inline constexpr const char* kRelativeHumidityAboveSaturationText =
    "该状态不存在：相对湿度超过100%";
inline constexpr const char* kNoWetBulbText =
    "该状态不存在：焓值低于-100℃饱和空气的焓值，无湿球温度";
inline constexpr const char* kWetBulbBeyondRangeText = "无法计算湿球温度：饱和空气温度超过200℃";
inline constexpr const char* kNoSaturatedAirText =
    "该状态不存在：大气压力低于-100℃的饱和水蒸气压力";
inline constexpr const char* kPressureEntryNotPositiveText = "大气压力必须大于0";
inline constexpr const char* kAltitudeOutOfRangeText = "海拔须在-500 m至11000 m之间";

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

}  // namespace nimbrel
