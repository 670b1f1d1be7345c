# ct_add_sheet(NAME <base> DIRS <dir>... [DEPENDS <file-or-target>...] [NO_ROTATE] [PADDING <n>])
#
# Packs every *.png under the DIRS into ${CRUMBTRAIL_ASSET_DIR}/<base>.png and <base>.plist
# with build/sheetpacker, and hangs the result onto the `assets` target (target sheet_<base>).
# DEPENDS lists what makes the pictures: stamp files written by a generator (the sheet is
# rebuilt when they change) or targets. For DIRS inside the source tree the PNG files are
# dependencies too (re-globbed when files are added or removed); generated folders are
# covered by their generator's stamp instead.
function(ct_add_sheet)
  cmake_parse_arguments(SHEET "NO_ROTATE" "NAME;PADDING" "DIRS;DEPENDS" ${ARGN})
  if(NOT SHEET_NAME OR NOT SHEET_DIRS)
    message(FATAL_ERROR "ct_add_sheet needs NAME and DIRS")
  endif()
  if(NOT DEFINED SHEET_PADDING)
    set(SHEET_PADDING 2)
  endif()
  set(rotate --rotate)
  if(SHEET_NO_ROTATE)
    set(rotate "")
  endif()
  set(found "")
  foreach(dir ${SHEET_DIRS})
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${dir}" NORMALIZE in_source)
    if(in_source AND NOT dir MATCHES "^${CMAKE_BINARY_DIR}/")
      file(GLOB_RECURSE pngs CONFIGURE_DEPENDS ${dir}/*.png)
      list(APPEND found ${pngs})
    endif()
  endforeach()
  list(SORT found)
  set(out ${CRUMBTRAIL_ASSET_DIR}/${SHEET_NAME})
  add_custom_command(
    OUTPUT ${out}.png ${out}.plist
    COMMAND $<TARGET_FILE:sheetpacker> ${rotate} --padding ${SHEET_PADDING} ${out} ${SHEET_DIRS}
    DEPENDS sheetpacker ${SHEET_DEPENDS} ${found}
    COMMENT "Packing sheet ${SHEET_NAME}"
    VERBATIM)
  add_custom_target(sheet_${SHEET_NAME} DEPENDS ${out}.png ${out}.plist)
  add_dependencies(assets sheet_${SHEET_NAME})
endfunction()
