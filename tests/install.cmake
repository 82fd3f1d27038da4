# Installs the build into a fresh prefix, checks what lands there and that
# the manual renders without a warning.
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}"
  OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file bin/checkout share/man/man1/checkout.1)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "${file} was not installed")
  endif()
endforeach()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env MANWIDTH=80
    man --warnings -l "${prefix}/share/man/man1/checkout.1"
  OUTPUT_VARIABLE page ERROR_VARIABLE warnings RESULT_VARIABLE failed)
if(failed OR warnings OR NOT page MATCHES "EXIT STATUS")
  message(FATAL_ERROR "the manual does not render cleanly: ${warnings}")
endif()
