# Warnings apply to our own targets only, never to third-party code.
function(race_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(RACE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
