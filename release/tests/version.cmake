# The project's version must be the one of the latest entry of the changelog,
# which names the release of the Debian packages.
file(STRINGS "${changelog}" first LIMIT_COUNT 1)
if(NOT first MATCHES "^checkout \\(([^)]*)\\) ")
  message(FATAL_ERROR "${changelog} does not start with an entry of checkout: ${first}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "CMake builds version ${version}, but ${changelog} releases ${CMAKE_MATCH_1}")
endif()
