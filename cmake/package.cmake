# What is installed: on Windows the program with its README and LICENSE as
# text files; for the web the page (web/); elsewhere the program, its manual
# page, its copyright and changelog, and its entry in a desktop's
# applications menu with its icon.
# release/package and debian/ make the packages of what is installed.

# The web page installs what its zip holds (web/CMakeLists.txt).
if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  return()
endif()

if(WIN32)
  # Windows users open text files with Notepad, so they get CR LF.
  foreach(text README.md LICENSE)
    file(READ ${PROJECT_SOURCE_DIR}/${text} content)
    string(REPLACE "\n" "\r\n" content "${content}")
    get_filename_component(name ${text} NAME_WE)
    file(WRITE ${PROJECT_BINARY_DIR}/${name}.txt "${content}")
  endforeach()
  install(TARGETS checkout RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
    DESTINATION .)
  return()
endif()

install(TARGETS checkout RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The manual names its files where they are installed, under the prefix of
# the install (cmake --install --prefix), which may not be the build's.
install(CODE "
  set(PROJECT_VERSION ${PROJECT_VERSION})
  set(CMAKE_INSTALL_FULL_DATADIR [[${CMAKE_INSTALL_DATADIR}]])
  if(NOT IS_ABSOLUTE \${CMAKE_INSTALL_FULL_DATADIR})
    set(CMAKE_INSTALL_FULL_DATADIR \${CMAKE_INSTALL_PREFIX}/\${CMAKE_INSTALL_FULL_DATADIR})
  endif()
  configure_file([[${PROJECT_SOURCE_DIR}/man/checkout.1.in]] [[${PROJECT_BINARY_DIR}/checkout.1]] @ONLY)
")
install(FILES ${PROJECT_BINARY_DIR}/checkout.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_SOURCE_DIR}/debian/changelog
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The menu entry opens the dialogue in a terminal.  Its icon is drawn in
# every size of the hicolor theme that a menu or a dock asks for; without
# rsvg-convert only the drawing itself, which most desktops can scale.
install(FILES ${PROJECT_SOURCE_DIR}/resources/checkout.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/resources/checkout.svg DESTINATION ${icons}/scalable/apps)
find_program(CHECKOUT_RSVG_CONVERT rsvg-convert)
if(NOT CHECKOUT_RSVG_CONVERT)
  message(STATUS "rsvg-convert was not found, so the icon is installed as SVG only: install it (Debian: librsvg2-bin) for its PNG sizes")
  return()
endif()
set(drawings)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${PROJECT_BINARY_DIR}/hicolor/${size}x${size}/checkout.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/hicolor/${size}x${size}
    COMMAND ${CHECKOUT_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
      ${PROJECT_SOURCE_DIR}/resources/checkout.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/checkout.svg VERBATIM)
  list(APPEND drawings ${png})
  install(FILES ${png} DESTINATION ${icons}/${size}x${size}/apps)
endforeach()
add_custom_target(icons ALL DEPENDS ${drawings} COMMENT "Drawing the icon's PNG sizes")
