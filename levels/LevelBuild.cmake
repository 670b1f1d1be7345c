# Builds the levels of one world folder: every lev<W>-<L>.tmx in it is checked for the
# rules of play and compiled into the game's two level files in the asset directory.
# A broken level fails the build and writes nothing. Each world*/CMakeLists.txt calls this.
function(crumbtrail_add_levels)
  get_filename_component(world ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.tmx)
  file(GLOB tilesets CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../tilesets/*.tsx)
  list(SORT sources)
  set(all_outputs)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    set(outputs ${CRUMBTRAIL_ASSET_DIR}/${name}.kqproj ${CRUMBTRAIL_ASSET_DIR}/${name}.xml)
    add_custom_command(OUTPUT ${outputs}
      COMMAND $<TARGET_FILE:leveltool> check ${source}
      COMMAND $<TARGET_FILE:leveltool> compile ${source} ${CRUMBTRAIL_ASSET_DIR}
      DEPENDS ${source} ${tilesets} leveltool
      COMMENT "Level ${name}"
      VERBATIM)
    list(APPEND all_outputs ${outputs})
  endforeach()
  add_custom_target(levels_${world} DEPENDS ${all_outputs})
  add_dependencies(assets levels_${world})
endfunction()
