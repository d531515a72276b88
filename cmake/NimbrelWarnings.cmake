# SPDX-License-Identifier: MIT
# Strict warnings for Nimbrel's own targets only; system headers keep their own rules.
function(nimbrel_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wold-style-cast)
  if(NIMBREL_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The numeric layers follow an exact rounding model: no contraction into fused operations and
# no value-changing optimisations, whatever the build type.
function(nimbrel_exact_arithmetic target)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()
