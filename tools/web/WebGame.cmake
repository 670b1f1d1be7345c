# The game as a web page: crumbtrail.js, .wasm and .data (the packed game data, mounted at
# /assets) in CRUMBTRAIL_WEB_OUT beside the page, crumbtrail.html.
if(NOT CRUMBTRAIL_WEB_DATA OR NOT IS_DIRECTORY ${CRUMBTRAIL_WEB_DATA})
  message(FATAL_ERROR "the web build needs -DCRUMBTRAIL_WEB_DATA=<folder of the data to pack>")
endif()
if(NOT CRUMBTRAIL_WEB_OUT)
  set(CRUMBTRAIL_WEB_OUT ${CMAKE_BINARY_DIR}/site)
endif()
set_target_properties(crumbtrail PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CRUMBTRAIL_WEB_OUT})
set_property(TARGET crumbtrail PROPERTY COMPILE_DEFINITIONS CRUMBTRAIL_DEFAULT_DATA_DIR="/assets")
# The room pictures' table is made with the pack by the desktop build's tools.
if(NOT EXISTS ${CRUMBTRAIL_WEB_PICTURE_TABLE})
  message(FATAL_ERROR "the web build needs -DCRUMBTRAIL_WEB_PICTURE_TABLE=<the desktop build's PictureTable.cpp>")
endif()
add_library(ct_picture_table STATIC ${CRUMBTRAIL_WEB_PICTURE_TABLE})
target_include_directories(ct_picture_table PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(ct_level PUBLIC ct_picture_table)
# The desktop opens the mixer library when sound starts; a page links it in.
target_link_libraries(crumbtrail PRIVATE PkgConfig::SDL2_MIXER)
target_link_options(crumbtrail PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']"
  "-sEXPORTED_FUNCTIONS=['_main','_crumbtrail_back']"
  # What the sound device's JavaScript half calls (it wakes the sound at the first touch).
  "--js-library=${CMAKE_SOURCE_DIR}/tools/web/library.js"
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['crumbtrail_sound_helpers']"
  "--preload-file" "${CRUMBTRAIL_WEB_DATA}@/assets")
# A data file added or changed packs again.
file(GLOB_RECURSE web_data CONFIGURE_DEPENDS ${CRUMBTRAIL_WEB_DATA}/*)
set_property(TARGET crumbtrail APPEND PROPERTY LINK_DEPENDS ${web_data} ${CMAKE_SOURCE_DIR}/tools/web/library.js)
configure_file(${CMAKE_SOURCE_DIR}/tools/web/crumbtrail.html ${CRUMBTRAIL_WEB_OUT}/crumbtrail.html COPYONLY)
