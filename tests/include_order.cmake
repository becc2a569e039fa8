# Folders include only what their place allows.
#
# The viewer's folders meet only in src/viewer_shared.h: a file under
# src/FOLDER/ may include its own folder's headers, that one header and the
# platform layer's, and nothing from another folder.
#
# The layer's folders are in layers, the lowest first: a file under
# platform/FOLDER/ may include its own folder's headers, the API headers
# (platform/win32.h, platform/ddraw.h) and those of the folders its row
# names. The devices are folders of their own: they see the layer through
# device/ alone (the frame, the device interface, the input calls), and
# device/ knows them only by the calls that make them.
cmake_policy(SET CMP0057 NEW)

set(layer_order
  "faults:"
  "trace: faults"
  "kernel: faults trace"
  "resources: faults trace kernel"
  "registry: faults trace kernel"
  "gdi: faults trace kernel resources"
  "stereo: faults trace kernel gdi"
  "device: faults trace kernel gdi stereo"
  "user: faults trace kernel resources gdi stereo device"
  "ddraw: faults trace kernel gdi stereo device user"
  "device/headless: faults trace kernel gdi stereo device"
  "device/sdl: faults trace kernel gdi stereo device")

set(faults "")

file(GLOB_RECURSE files RELATIVE "${VIEWER_DIR}" "${VIEWER_DIR}/*.h" "${VIEWER_DIR}/*.cpp")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+/" folder "${file}")
  if(NOT folder)
    continue()
  endif()
  file(STRINGS "${VIEWER_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(header MATCHES "/" AND NOT header MATCHES "^(${folder}|platform/)")
      string(APPEND faults "  src/${file} includes \"${header}\"\n")
    endif()
  endforeach()
endforeach()

# The folder a path below platform/ belongs to; empty for the top level and
# the API headers.
function(layer_folder path result)
  if(path MATCHES "^device/(headless|sdl)/")
    set(${result} "device/${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(path MATCHES "^(include)/" OR NOT path MATCHES "^([^/]+)/")
    set(${result} "" PARENT_SCOPE)
  else()
    set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

set(known "")
foreach(row IN LISTS layer_order)
  string(REGEX MATCH "^[^:]+" folder "${row}")
  string(REGEX REPLACE "^[^:]+:[ ]*" "" allowed "${row}")
  set(rule_${folder} "${allowed}")
  string(REPLACE " " ";" allowed_${folder} "${allowed}")
  list(APPEND known "${folder}")
endforeach()

file(GLOB_RECURSE files RELATIVE "${PLATFORM_DIR}" "${PLATFORM_DIR}/*.h" "${PLATFORM_DIR}/*.cpp" "${PLATFORM_DIR}/*.inc")
foreach(file IN LISTS files)
  layer_folder("${file}" folder)
  if(NOT folder)
    continue()
  endif()
  if(NOT folder IN_LIST known)
    string(APPEND faults "  platform/${file} is in a folder the layer order does not name\n")
    continue()
  endif()
  file(STRINGS "${PLATFORM_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"platform/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"platform/([^\"]*)\".*" "\\1" header "${line}")
    layer_folder("${header}" used)
    if(used AND NOT used STREQUAL folder AND NOT used IN_LIST allowed_${folder})
      string(APPEND faults "  platform/${file} includes \"platform/${header}\" (${folder} may use: ${rule_${folder}})\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Folders include what their place does not allow:\n${faults}")
endif()
