// SPDX-License-Identifier: MIT
#pragma once
// The arithmetic setting shared by the relations and the solver.
//
// Arithmetic runs in the 80-bit extended format (long double on x86-64, 64-bit significand,
// rounding to nearest); every value that is kept is rounded to a double with StoreDouble. Three
// conditions are faults: an invalid operation, a division by zero and an overflow (also when an
// extended value too large for a double is stored). Underflow, denormal operands and inexact
// results pass silently.
//
// Faults are found without traps and without touching the floating-point flags on the normal
// path: each of them leaves a NaN or an infinity in the value being stored, and nothing else in
// the program's chains does, so one finiteness test per stored value is the whole cost of a good
// calculation. Only when that test fails are the flags read to name the fault; then they are
// cleared, so the next calculation starts from a clean unit. Flags left set by code outside the
// calculations (the window layer's own arithmetic sets some) would make the naming wrong, so each
// command clears them once before it starts (ClearFloatingPointFlags).

#include <cmath>
#include <limits>

namespace nimbrel {

// The rounding model, the fault check and the exact powers of ten of the number reader all rely on
// long double being the x87 80-bit extended format: a 64-bit significand and the exponent range
// up to 2^16383, wider than any double.
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::is_iec559,
              "Nimbrel's arithmetic needs long double to be the x87 80-bit extended format");

// Resets the floating-point unit to the program's setting: all conditions masked (no traps),
// rounding to nearest, extended precision for long double, every flag clear. Run at start-up.
void ApplyArithmeticSetting();

// Clears the invalid, division-by-zero, overflow, underflow and inexact flags, leaving the rest of
// the setting as it is. Called once at the start of each command that calculates (one call per
// key press, not per relation), so the flags that name a fault are the calculation's own.
void ClearFloatingPointFlags();

// Throws the error for a non-finite result: EInvalidOp, EZeroDivide or EOverflow. `wide` is the
// extended value before it was rounded to a double (finite when only the store overflowed).
// The kind is read from the flags when `wide` is an extended infinity: an overflow flag without
// a division-by-zero flag names EOverflow. Clears the floating-point flags before it throws.
[[noreturn]] void RaiseFloatingPointFault(long double wide);

// Rounds an extended value to a double, as every stored value is; a NaN or an infinity, in the
// extended value or made by the rounding, throws the fault that produced it.
inline double StoreDouble(long double wide) {
  const double stored = static_cast<double>(wide);
  if (!std::isfinite(stored)) [[unlikely]] {
    RaiseFloatingPointFault(wide);
  }
  return stored;
}

}  // namespace nimbrel
