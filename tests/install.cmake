# Installs the build into a fresh prefix, checks what lands there and that
# the manual renders without a warning, with the version in its footer and
# the menu entry where it was installed.
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${build}" --config "${config}"
  --prefix "${prefix}" OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(manual share/man/man1/checkout.1)
set(icons share/icons/hicolor)
foreach(file bin/checkout ${manual} share/doc/checkout/copyright
    share/doc/checkout/changelog share/applications/checkout.desktop
    ${icons}/scalable/apps/checkout.svg ${icons}/48x48/apps/checkout.png)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "${file} was not installed")
  endif()
endforeach()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env MANWIDTH=80 man --warnings -l "${prefix}/${manual}"
  OUTPUT_VARIABLE page ERROR_VARIABLE warnings RESULT_VARIABLE failed)
if(failed OR warnings OR NOT page MATCHES "EXIT STATUS"
   OR NOT page MATCHES "checkout ${version}"
   OR NOT page MATCHES "share/applications/checkout.desktop")
  message(FATAL_ERROR "the manual does not render cleanly: ${warnings}")
endif()
