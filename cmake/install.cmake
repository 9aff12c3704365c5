# SPDX-License-Identifier: GPL-2.0-or-later
# Installing and packaging, in the layout Debian gives games:
#   games/                tav, tav-headless, tav-tool, tav-render
#   share/games/tav/      nur.rhf, output.vrk, demo-input.txt
#   share/applications/   tav.desktop
#   share/icons/hicolor/  tav.png at 48, 128 and 256 pixels, made from the
#                         ship's sprite at build time
#   share/metainfo/       tav.metainfo.xml
#   share/man/            tav(6), tav-headless(6), tav-tool(1), tav-render(1)
# The programs find the data folder from their own place (TAV_DATA_RELATIVE),
# so an install moved elsewhere still starts.
include(GNUInstallDirs)

set(TAV_INSTALL_GAMESDIR games CACHE STRING
    "Where the game and its tools are installed, relative to the prefix")
set(TAV_INSTALL_DATADIR ${CMAKE_INSTALL_DATAROOTDIR}/games/tav CACHE STRING
    "Where the game's data is installed, relative to the prefix")
file(RELATIVE_PATH TAV_DATA_RELATIVE ${CMAKE_INSTALL_PREFIX}/${TAV_INSTALL_GAMESDIR}
     ${CMAKE_INSTALL_PREFIX}/${TAV_INSTALL_DATADIR})
target_compile_definitions(tav-headless PRIVATE TAV_DATA_RELATIVE="${TAV_DATA_RELATIVE}")
if(TARGET tav)
  target_compile_definitions(tav PRIVATE TAV_DATA_RELATIVE="${TAV_DATA_RELATIVE}")
  install(TARGETS tav RUNTIME DESTINATION ${TAV_INSTALL_GAMESDIR})
endif()
install(TARGETS tav-headless tav-tool tav-render RUNTIME DESTINATION ${TAV_INSTALL_GAMESDIR})
install(FILES ${TAV_GAME_DIR}/nur.rhf ${TAV_GAME_DIR}/output.vrk
              ${CMAKE_SOURCE_DIR}/docs/demo-input.txt
        DESTINATION ${TAV_INSTALL_DATADIR})

# The icons: the ship, pixel for pixel at whole multiples.
set(TAV_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(TAV_ICONS)
foreach(size 48 128 256)
  set(icon ${TAV_ICON_DIR}/${size}/tav.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAV_ICON_DIR}/${size}
    COMMAND tav-icon ${CMAKE_SOURCE_DIR}/content/sprites/fly1.png ${size} -o ${icon}
    DEPENDS tav-icon ${CMAKE_SOURCE_DIR}/content/sprites/fly1.png
    COMMENT "Making the ${size}-pixel icon"
    VERBATIM)
  list(APPEND TAV_ICONS ${icon})
  install(FILES ${icon}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tav_icons ALL DEPENDS ${TAV_ICONS})

install(FILES ${CMAKE_SOURCE_DIR}/dist/tav.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/tav.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# The man pages name the data folder and the version; they are installed
# compressed, as Debian keeps them.
if(IS_ABSOLUTE ${TAV_INSTALL_DATADIR})
  set(TAV_DATA_FULL ${TAV_INSTALL_DATADIR})
else()
  set(TAV_DATA_FULL ${CMAKE_INSTALL_PREFIX}/${TAV_INSTALL_DATADIR})
endif()
find_program(TAV_GZIP gzip REQUIRED)
set(TAV_MAN_PAGES)
foreach(page tav.6 tav-headless.6 tav-tool.1 tav-render.1)
  set(text ${CMAKE_BINARY_DIR}/man/${page})
  configure_file(${CMAKE_SOURCE_DIR}/dist/man/${page} ${text} @ONLY)
  add_custom_command(
    OUTPUT ${text}.gz
    COMMAND ${TAV_GZIP} -9nkf ${text}
    DEPENDS ${text}
    VERBATIM)
  list(APPEND TAV_MAN_PAGES ${text}.gz)
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${text}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(tav_man_pages ALL DEPENDS ${TAV_MAN_PAGES})
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB (or the package target): tav_<version>_<arch>.deb, with the
# libraries' packages found from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tav)
set(CPACK_PACKAGE_VENDOR "The TAV developers")
set(CPACK_PACKAGE_CONTACT "The TAV developers <tav@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small vertical-scrolling shoot-'em-up")
set(CPACK_PACKAGE_DESCRIPTION
    "Your ship follows the mouse over a two-layer tiled landscape that scrolls
down the screen; enemies, ground bunkers and bonuses come in waves as the
ground moves on. Shoot the enemies, crack the bunkers for a bonus that
raises your gun's level, and keep your ship in one piece.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
