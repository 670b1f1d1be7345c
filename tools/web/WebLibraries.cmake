# The web build's libraries: static archives that tools/web/build-libs.sh built from Debian's
# sources into CRUMBTRAIL_WEB_SYSROOT, under the target names the desktop build gets from
# pkg-config, so the engine and the game link them the same way.
if(NOT CRUMBTRAIL_WEB_SYSROOT)
  message(FATAL_ERROR "the web build needs -DCRUMBTRAIL_WEB_SYSROOT=<folder of tools/web/build-libs.sh>")
endif()
set(web_root ${CRUMBTRAIL_WEB_SYSROOT})

function(web_library target)
  set(paths)
  foreach(lib ${ARGN})
    if(NOT EXISTS ${web_root}/lib/lib${lib}.a)
      message(FATAL_ERROR "web build: ${web_root}/lib/lib${lib}.a is missing (run tools/web/build-libs.sh)")
    endif()
    list(APPEND paths ${web_root}/lib/lib${lib}.a)
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${web_root}/include/SDL2;${web_root}/include;${web_root}/include/freetype2;${web_root}/include/harfbuzz;${web_root}/include/fribidi"
    INTERFACE_LINK_LIBRARIES "${paths}")
endfunction()

web_library(PkgConfig::SDL2 SDL2)
web_library(PkgConfig::SDL2_IMAGE SDL2_image png z)
web_library(PkgConfig::SDL2_TTF SDL2_ttf harfbuzz freetype)
web_library(PkgConfig::SDL2_MIXER SDL2_mixer)
web_library(PkgConfig::FRIBIDI fribidi)
web_library(PkgConfig::LIBPNG png z)
web_library(pugixml::pugixml pugixml)
# No font service in a browser: every font the game draws with is in its data.
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED GLOBAL)
set(SDL2_MIXER_INCLUDE_DIRS ${web_root}/include/SDL2)

# The game catches exceptions (file readers): the browser build keeps them on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
