// SPDX-License-Identifier: MIT
#include "calc/number_text.hpp"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "faults/errors.hpp"
#include "faults/fp_fault.hpp"

namespace nimbrel {
namespace {

char decimalMark = '.';

// Masks every floating-point condition for its lifetime and then puts the environment back as it
// was, flags included, so a parse leaves no trace in the unit.
class MaskedFloatingPoint {
 public:
  MaskedFloatingPoint() { std::feholdexcept(&saved_); }
  ~MaskedFloatingPoint() { std::fesetenv(&saved_); }
  MaskedFloatingPoint(const MaskedFloatingPoint&) = delete;
  MaskedFloatingPoint& operator=(const MaskedFloatingPoint&) = delete;

 private:
  std::fenv_t saved_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 10^k. Up to 10^27 the power is exact in the extended format (5^27 < 2^64), so a division by it
// is one correctly rounded operation: "9.44" becomes 944 / 100 rounded once. Beyond that powl's
// result, accurate to within an ulp, is the best the format offers.
long double PowerOfTen(long k) {
  static const auto kExact = [] {
    std::array<long double, 28> powers{};
    long double p = 1.0L;
    for (auto& v : powers) {
      v = p;
      p *= 10.0L;
    }
    return powers;
  }();
  if (k < static_cast<long>(kExact.size())) return kExact[static_cast<std::size_t>(k)];
  return std::pow(10.0L, static_cast<long double>(k));
}

// significand × 10^scale in extended arithmetic; an infinity when it exceeds the range, 0 (or a
// subnormal) when it falls below.
long double Scale(long double significand, long scale) {
  if (significand == 0.0L || scale == 0) return significand;
  if (scale > 0) return significand * PowerOfTen(scale);
  // Divide in steps whose divisor stays finite; a tiny value underflows quietly to 0.
  long k = -scale;
  long double value = significand;
  constexpr long kStep = 4000;
  while (k > kStep && value != 0.0L) {
    value /= PowerOfTen(kStep);
    k -= kStep;
  }
  return value / PowerOfTen(k);
}

}  // namespace

long double ParseNumberText(std::string_view text) {
  const MaskedFloatingPoint masked;
  const char mark = decimalMark;
  const std::size_t n = text.size();
  std::size_t i = 0;
  const auto notANumber = [&] { return EConvertError::NotAFloat(text); };

  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // The mantissa's digits are gathered as one integer: its significant digits, without leading
  // zeros, and the power of ten that the decimal mark and dropped trailing zeros give.
  std::string significant;
  long scale = 0;
  bool tookMantissa = false;
  for (; i < n && IsDigit(text[i]); ++i) {
    tookMantissa = true;
    if (!significant.empty() || text[i] != '0') significant += text[i];
  }
  if (i < n && text[i] == mark) {
    tookMantissa = true;
    for (++i; i < n && IsDigit(text[i]); ++i) {
      if (!significant.empty() || text[i] != '0') significant += text[i];
      --scale;
    }
  }
  if (!tookMantissa) throw notANumber();

  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    // Exponent digits are read only while the exponent is below 500: "1e5000" leaves its last
    // "0" over and is no number.
    long exponent = 0;
    for (; i < n && IsDigit(text[i]) && exponent < 500; ++i)
      exponent = exponent * 10 + (text[i] - '0');
    scale += negativeExponent ? -exponent : exponent;
  }

  while (i < n && text[i] == ' ') ++i;
  if (i != n) throw notANumber();

  // Trailing zeros scale the integer by ten without changing it, so "1.000…0" stays exactly 1
  // however many zeros follow.
  while (!significant.empty() && significant.back() == '0') {
    significant.pop_back();
    ++scale;
  }
  long double integer = 0.0L;
  for (char c : significant) {
    integer = integer * 10.0L + static_cast<long double>(c - '0');
    if (std::isinf(integer)) throw notANumber();
  }
  const long double value = Scale(integer, scale);
  if (!std::isfinite(value)) throw notANumber();
  return negative ? -value : value;
}

double StoreAsDouble(long double value) { return StoreDouble(value); }

DecimalExpansion ExpandDecimal(long double value, int precision, int decimals) {
  DecimalExpansion out;
  if (value == 0.0L) return out;

  // The first 18 significant digits of the exact value: glibc's printf converts a long double
  // exactly and rounds to nearest at the last digit asked for. Only the digits and the exponent
  // are taken from its text, so the locale's decimal point plays no part.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17Le", std::fabs(value));
  std::string digits;
  const char* p = buffer;
  for (; *p != '\0' && *p != 'e'; ++p) {
    if (IsDigit(*p)) digits += *p;
  }
  int exponent = std::atoi(p + 1);
  int pointPosition = exponent + 1;

  const long long roundAt =
      std::min<long long>(static_cast<long long>(pointPosition) + decimals, precision);
  if (roundAt < 0) return out;
  if (roundAt < static_cast<long long>(digits.size())) {
    const auto k = static_cast<std::size_t>(roundAt);
    const bool up = digits[k] >= '5';
    digits.resize(k);
    if (up) {
      // Half away from zero: add one at the last kept digit and carry to the left.
      std::size_t j = k;
      while (j > 0 && digits[j - 1] == '9') digits[--j] = '0';
      if (j == 0) {
        digits.assign(1, '1');
        ++pointPosition;
      } else {
        ++digits[j - 1];
      }
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  out.IsNegative = !digits.empty() && value < 0.0L;
  out.PointPosition = pointPosition;
  out.DigitText = std::move(digits);
  return out;
}

namespace {

// d.ddd…E±x: the first digit, the rest after the decimal mark, the power of ten of the first.
std::string ExponentForm(const DecimalExpansion& x) {
  std::string text;
  if (x.IsNegative) text += '-';
  text += x.DigitText.substr(0, 1);
  if (x.DigitText.size() > 1) {
    text += decimalMark;
    text.append(x.DigitText, 1);
  }
  text += 'E';
  text += std::to_string(x.PointPosition - 1);
  return text;
}

int ClampPrecision(int precision) { return std::clamp(precision, 2, 18); }

}  // namespace

std::string FormatFixed(long double value, int precision, int decimals) {
  precision = ClampPrecision(precision);
  decimals = std::clamp(decimals, 0, 18);
  const DecimalExpansion x = ExpandDecimal(value, precision, decimals);
  if (x.PointPosition > precision) return ExponentForm(x);

  std::string text;
  if (x.IsNegative) text += '-';
  const int e = x.PointPosition;
  const auto digitCount = static_cast<int>(x.DigitText.size());
  if (e <= 0) {
    text += '0';
  } else {
    text.append(x.DigitText, 0, static_cast<std::size_t>(std::min(e, digitCount)));
    text.append(static_cast<std::size_t>(std::max(0, e - digitCount)), '0');
  }
  if (decimals == 0) return text;
  text += decimalMark;
  const std::size_t before = text.size();
  const int leadingZeros = e < 0 ? std::min(-e, decimals) : 0;
  text.append(static_cast<std::size_t>(leadingZeros), '0');
  if (e < digitCount) {
    const auto from = static_cast<std::size_t>(std::max(e, 0));
    text.append(x.DigitText, from, static_cast<std::size_t>(decimals - leadingZeros));
  }
  text.append(static_cast<std::size_t>(decimals) - (text.size() - before), '0');
  return text;
}

std::string FormatGeneral(long double value, int precision) {
  precision = ClampPrecision(precision);
  const DecimalExpansion x = ExpandDecimal(value, precision, 1 << 20);
  const int e = x.PointPosition;
  if (e > precision || e < -3) return ExponentForm(x);

  std::string text;
  if (x.IsNegative) text += '-';
  if (e <= 0) {
    text += '0';
    if (x.DigitText.empty()) return text;
    text += decimalMark;
    text.append(static_cast<std::size_t>(-e), '0');
    text += x.DigitText;
    return text;
  }
  const auto digitCount = static_cast<int>(x.DigitText.size());
  text.append(x.DigitText, 0, static_cast<std::size_t>(std::min(e, digitCount)));
  text.append(static_cast<std::size_t>(std::max(0, e - digitCount)), '0');
  if (digitCount > e) {
    text += decimalMark;
    text.append(x.DigitText, static_cast<std::size_t>(e));
  }
  return text;
}

char DecimalMark() { return decimalMark; }

void SetDecimalMark(char mark) { decimalMark = mark; }

void ReadDecimalMarkFromSystem() {
  char mark = '.';
  // A locale object of our own, built from LC_ALL / LC_NUMERIC / LANG, leaves the process's
  // global locale alone.
  if (const locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
    const char* point = nl_langinfo_l(RADIXCHAR, user);
    if (point != nullptr && std::strlen(point) == 1) mark = point[0];
    freelocale(user);
  }
  decimalMark = mark;
}

}  // namespace nimbrel
