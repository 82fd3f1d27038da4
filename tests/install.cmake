# Installs the build into a fresh prefix, checks what lands there and that
# the manual renders without a warning, with the version in its footer, and
# names the files that it names where this install put them, as absolute
# paths.  The prefix is short, a build's own in /tmp, so that the manual's
# paths fit its lines.
string(MD5 build_id "${build}")
string(SUBSTRING "${build_id}" 0 8 build_id)
set(prefix /tmp/checkout-${build_id})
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
   OR NOT page MATCHES "checkout ${version}")
  message(FATAL_ERROR "the manual does not render cleanly: ${warnings}")
endif()
# Each file that the manual names, where this install put it.
file(STRINGS "${prefix}/${manual}" named REGEX "^\\.(It )?Pa /")
list(TRANSFORM named REPLACE "^\\.(It )?Pa " "")
if(NOT named STREQUAL "${prefix}/share/applications/checkout.desktop")
  message(FATAL_ERROR "the manual names ${named}, not the menu entry that ${prefix} has")
endif()
foreach(path IN LISTS named)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "the manual names ${path}, which this install has not")
  endif()
endforeach()
file(REMOVE_RECURSE "${prefix}")
