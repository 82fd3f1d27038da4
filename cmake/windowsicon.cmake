# The program's icon for Windows, drawn from resources/checkout.svg at build
# time in the sizes that Explorer, the Start menu and the taskbar ask for.
# The largest is kept as PNG, as Windows reads it since Vista; the others as
# bitmaps, which every Windows reads.  Sets CHECKOUT_ICON to the .ico file.

find_program(CHECKOUT_RSVG_CONVERT rsvg-convert)
find_program(CHECKOUT_ICOTOOL icotool)
if(NOT CHECKOUT_RSVG_CONVERT OR NOT CHECKOUT_ICOTOOL)
  message(FATAL_ERROR "The Windows program's icon needs rsvg-convert and icotool (Debian: librsvg2-bin and icoutils)")
endif()

set(CHECKOUT_ICON ${PROJECT_BINARY_DIR}/checkout.ico)
set(drawing ${PROJECT_SOURCE_DIR}/resources/checkout.svg)
set(bitmaps)
foreach(size 16 20 24 32 40 48 64 256)
  set(png ${PROJECT_BINARY_DIR}/icon/checkout-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icon
    COMMAND ${CHECKOUT_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${drawing}
    DEPENDS ${drawing} VERBATIM)
  if(size EQUAL 256)
    list(APPEND bitmaps -r ${png})
  else()
    list(APPEND bitmaps ${png})
  endif()
endforeach()
string(REPLACE "-r;" "" pngs "${bitmaps}")
add_custom_command(OUTPUT ${CHECKOUT_ICON}
  COMMAND ${CHECKOUT_ICOTOOL} -c -o ${CHECKOUT_ICON} ${bitmaps}
  DEPENDS ${pngs}
  COMMENT "Drawing the program's icon" VERBATIM)
