# Warnings apply to our own targets only, never to third-party code.
function(race_warnings target)
  # -Wrestrict: g++ 12 at -O3 reports false overlaps inside std::string concatenation.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
                         $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  if(RACE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
