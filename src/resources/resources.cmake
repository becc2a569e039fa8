# The viewer's resources: the logo and the icon are drawn by a small build
# tool, viewer.rc is compiled by rescomp into a .rsrc blob that is added to
# the oculview executable after linking, and each language script becomes a
# resource-only DLL beside the executable. The stereo test card that the
# first run shows is drawn by another tool and put beside the executable too.
set(OCULVIEW_RESOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(OCULVIEW_ARTWORK_DIR "${CMAKE_CURRENT_BINARY_DIR}/artwork")

find_program(OCULVIEW_OBJCOPY NAMES objcopy REQUIRED)

add_executable(oculview_draw_artwork "${OCULVIEW_RESOURCE_DIR}/draw_artwork.cpp")
target_link_libraries(oculview_draw_artwork PRIVATE m)

add_custom_command(
  OUTPUT "${OCULVIEW_ARTWORK_DIR}/oculogo.bmp" "${OCULVIEW_ARTWORK_DIR}/oculview.ico"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${OCULVIEW_ARTWORK_DIR}"
  COMMAND oculview_draw_artwork "${OCULVIEW_ARTWORK_DIR}"
  DEPENDS oculview_draw_artwork
  COMMENT "Drawing the logo and the icon")

set(OCULVIEW_RSRC "${CMAKE_CURRENT_BINARY_DIR}/oculview.rsrc")
add_custom_command(
  OUTPUT "${OCULVIEW_RSRC}"
  COMMAND rescomp --section -I "${OCULVIEW_ARTWORK_DIR}" "${OCULVIEW_RESOURCE_DIR}/viewer.rc" -o "${OCULVIEW_RSRC}"
  DEPENDS rescomp "${OCULVIEW_RESOURCE_DIR}/viewer.rc" "${OCULVIEW_RESOURCE_DIR}/resource_ids.h"
          "${OCULVIEW_ARTWORK_DIR}/oculogo.bmp" "${OCULVIEW_ARTWORK_DIR}/oculview.ico"
  COMMENT "Compiling the viewer's resources")

file(GLOB OCULVIEW_LANGUAGE_SCRIPTS CONFIGURE_DEPENDS "${OCULVIEW_RESOURCE_DIR}/lang/*.rc")
set(OCULVIEW_LANGUAGE_MODULES)
foreach(script ${OCULVIEW_LANGUAGE_SCRIPTS})
  get_filename_component(code "${script}" NAME_WE)
  # The binary folder of src/ is where oculview itself is linked.
  set(module "${CMAKE_CURRENT_BINARY_DIR}/OCULV_${code}.dll")
  add_custom_command(
    OUTPUT "${module}"
    COMMAND rescomp --dll -I "${OCULVIEW_ARTWORK_DIR}" "${script}" -o "${module}"
    DEPENDS rescomp "${script}" "${OCULVIEW_RESOURCE_DIR}/resource_ids.h" "${OCULVIEW_ARTWORK_DIR}/oculogo.bmp"
    COMMENT "Building the language module OCULV_${code}.dll")
  list(APPEND OCULVIEW_LANGUAGE_MODULES "${module}")
endforeach()

add_executable(oculview_draw_test_card "${OCULVIEW_RESOURCE_DIR}/draw_test_card.cpp")
target_link_libraries(oculview_draw_test_card PRIVATE JPEG::JPEG m)
set(OCULVIEW_TEST_CARD "${CMAKE_CURRENT_BINARY_DIR}/testcard.jps")
add_custom_command(
  OUTPUT "${OCULVIEW_TEST_CARD}"
  COMMAND oculview_draw_test_card "${OCULVIEW_TEST_CARD}"
  DEPENDS oculview_draw_test_card
  COMMENT "Drawing the stereo test card")

# What an installation puts beside the viewer's links.
set(OCULVIEW_DATA_FILES ${OCULVIEW_LANGUAGE_MODULES} "${OCULVIEW_TEST_CARD}" PARENT_SCOPE)

add_custom_target(oculview_resources DEPENDS "${OCULVIEW_RSRC}" ${OCULVIEW_LANGUAGE_MODULES} "${OCULVIEW_TEST_CARD}")
add_dependencies(oculview oculview_resources)
# A changed blob relinks the program, so the section added below is fresh.
set_property(TARGET oculview APPEND PROPERTY LINK_DEPENDS "${OCULVIEW_RSRC}")
add_custom_command(TARGET oculview POST_BUILD
  COMMAND "${OCULVIEW_OBJCOPY}" --add-section ".rsrc=${OCULVIEW_RSRC}" --set-section-flags .rsrc=noload,readonly
          "$<TARGET_FILE:oculview>"
  COMMENT "Adding the resources to oculview")
