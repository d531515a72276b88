// SPDX-License-Identifier: MIT
#include "faults/fp_fault.hpp"

#include <cfenv>

#include "faults/errors.hpp"

namespace nimbrel {

void ApplyArithmeticSetting() {
  // glibc's default environment on x86-64: x87 control word 0x037F (every condition masked,
  // 64-bit significand, round to nearest) and MXCSR 0x1F80, all flags clear.
  std::fesetenv(FE_DFL_ENV);
}

void ClearFloatingPointFlags() { std::feclearexcept(FE_ALL_EXCEPT); }

void RaiseFloatingPointFault(long double wide) {
  const int flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  std::feclearexcept(FE_ALL_EXCEPT);
  // A NaN only comes from an invalid operation (0/0, the logarithm of a negative number).
  if (std::isnan(wide)) throw EInvalidOp();
  // A finite extended value whose double is infinite overflowed in the store.
  if (std::isfinite(wide)) throw EOverflow();
  // An extended infinity: a division by zero or the logarithm of zero, unless the unit says the
  // extended arithmetic itself overflowed.
  if ((flags & FE_OVERFLOW) != 0 && (flags & FE_DIVBYZERO) == 0) throw EOverflow();
  throw EZeroDivide();
}

}  // namespace nimbrel
