# What is installed, and the .deb that cpack makes of it on Linux; tools/package
# makes the other packages of what is installed.

set(CPACK_PACKAGE_NAME checkout)
set(CPACK_PACKAGE_VENDOR "The checkout authors")
set(CPACK_PACKAGE_CONTACT "The checkout authors <checkout@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shop counter checkout with discounts, in the console")
set(CPACK_PACKAGE_DESCRIPTION
  "The clerk says how many items the customer buys; for each item the
program takes the unit price and the quantity, shows the line total,
offers a 10 % or a 50 % discount and shows the discounted total.  Every
kind of text has its own colour on a terminal.  Totals are exact and the
same on every machine.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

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
else()
  configure_file(${PROJECT_SOURCE_DIR}/man/checkout.1.in checkout.1 @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog changelog COPYONLY)
  # Debian wants these compressed to the most, without a time stamp.
  find_program(CHECKOUT_GZIP gzip)
  set(manpage ${PROJECT_BINARY_DIR}/checkout.1)
  set(changelog ${PROJECT_BINARY_DIR}/changelog)
  if(CHECKOUT_GZIP)
    foreach(file checkout.1 changelog)
      execute_process(COMMAND ${CHECKOUT_GZIP} -9nc ${file}
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
        OUTPUT_FILE ${PROJECT_BINARY_DIR}/${file}.gz)
    endforeach()
    set(manpage ${manpage}.gz)
    set(changelog ${changelog}.gz)
  endif()
  install(TARGETS checkout RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${manpage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
