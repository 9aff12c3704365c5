# SPDX-License-Identifier: GPL-2.0-or-later
# tav.exe for Windows: the game's CMakeLists includes this when it builds
# for Windows (a cross build here). A program of the GUI subsystem, so that no
# console window opens; the ship as its icon; a version resource; and a
# manifest that makes it per-monitor DPI aware, so that Windows leaves the
# window at the screen's own pixels instead of blurring an enlarged bitmap.
set_target_properties(tav PROPERTIES WIN32_EXECUTABLE ON)
# SDL's header renames main to SDL_main for its SDL2main library unless
# told that main is the program's own; MinGW's start-up calls our main.
target_compile_definitions(tav PRIVATE SDL_MAIN_HANDLED)

set(TAV_WINDOWS_SOURCES ${CMAKE_CURRENT_LIST_DIR})
# The icon, made from the ship's image by tav-tool: the native build's in
# a cross build, this build's own on Windows itself.
if(CMAKE_CROSSCOMPILING)
  set(TAV_ICON_TOOL ${TAV_NATIVE_BUILD}/tools/tav-tool)
else()
  set(TAV_ICON_TOOL tav-tool)
endif()
set(TAV_ICON ${CMAKE_BINARY_DIR}/tav.ico)
set(TAV_ICON_ART ${CMAKE_SOURCE_DIR}/content/sprites/fly1.png)
add_custom_command(
  OUTPUT ${TAV_ICON}
  COMMAND ${TAV_ICON_TOOL} icon build ${TAV_ICON_ART} -o ${TAV_ICON}
  DEPENDS ${TAV_ICON_ART} ${TAV_ICON_TOOL}
  COMMENT "Making the icon from the ship"
  VERBATIM)
set(TAV_MANIFEST ${CMAKE_BINARY_DIR}/tav.manifest)
configure_file(${TAV_WINDOWS_SOURCES}/tav.manifest.in ${TAV_MANIFEST} @ONLY)
configure_file(${TAV_WINDOWS_SOURCES}/tav.rc.in ${CMAKE_BINARY_DIR}/tav.rc @ONLY)
target_sources(tav PRIVATE ${CMAKE_BINARY_DIR}/tav.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/tav.rc PROPERTIES
  OBJECT_DEPENDS "${TAV_ICON};${TAV_MANIFEST}")
# Its lines reach the console it was started from, if any.
target_sources(tav PRIVATE ${TAV_WINDOWS_SOURCES}/console.cpp)
