# SPDX-License-Identifier: GPL-2.0-or-later
# Installing and packaging, in the layout Debian gives games:
#   games/                tav, tav-headless, tav-tool, tav-render
#   share/games/tav/      nur.rhf, output.vrk, demo-input.txt
#   share/applications/   io.github.tavgame.tav.desktop
#   share/icons/hicolor/  io.github.tavgame.tav.png at 48, 128 and 256
#                         pixels, made from the ship's sprite at build time
#   share/metainfo/       io.github.tavgame.tav.metainfo.xml
#   share/man/            tav(6), tav-headless(6), tav-tool(1), tav-render(1)
#   share/doc/tav/        README.md, copyright, changelog.gz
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

# The id that software centres and stores know the game by, reverse-DNS as
# AppStream asks: the metainfo's id, the desktop entry's name and the icons'
# name are all this.
set(TAV_APP_ID io.github.tavgame.tav)
# The day of this version's release, for the metainfo, the changelog and
# the man pages.
set(TAV_RELEASE_DATE 2026-12-25)
set(TAV_RELEASE_DATE_RFC2822 "Fri, 25 Dec 2026 00:00:00 +0000")
# The package's Maintainer field, and the contact of its copyright file and
# changelog: a packager sets their own.
set(TAV_MAINTAINER "The TAV developers <tav@example.invalid>" CACHE STRING
    "The package's maintainer, as Name <address>")

# The icons: the ship, pixel for pixel at whole multiples.
set(TAV_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(TAV_ICONS)
foreach(size 48 128 256)
  set(icon ${TAV_ICON_DIR}/${size}/${TAV_APP_ID}.png)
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

# The texts, made when installing (cmake/install_text.cmake): the man pages
# and the desktop entry name the data folder and the game where this
# install puts them; compressed as Debian keeps them where it does.
find_program(TAV_GZIP gzip REQUIRED)
set(TAV_TEXTS
  "tav.desktop.in|${CMAKE_INSTALL_DATAROOTDIR}/applications|${TAV_APP_ID}.desktop|"
  "tav.metainfo.xml.in|${CMAKE_INSTALL_DATAROOTDIR}/metainfo|${TAV_APP_ID}.metainfo.xml|"
  "copyright.in|${CMAKE_INSTALL_DOCDIR}|copyright|head"
  # A package whose version has no Debian revision of its own is native:
  # its changelog is changelog.gz.
  "changelog.in|${CMAKE_INSTALL_DOCDIR}|changelog|head gz")
foreach(page tav.6 tav-headless.6 tav-tool.1 tav-render.1)
  string(REGEX REPLACE ".*\\." "" section ${page})
  list(APPEND TAV_TEXTS "man/${page}|${CMAKE_INSTALL_MANDIR}/man${section}|${page}|gz")
endforeach()
set(TAV_TEXT_VARIABLES TAV_INSTALL_GAMESDIR TAV_INSTALL_DATADIR TAV_APP_ID
    TAV_RELEASE_DATE TAV_RELEASE_DATE_RFC2822 TAV_MAINTAINER PROJECT_VERSION TAV_GZIP)
set(tav_text_code "set(TAV_TEXT_SOURCES \"${CMAKE_SOURCE_DIR}/dist\")\n")
string(APPEND tav_text_code "set(TAV_TEXT_WORK \"${CMAKE_BINARY_DIR}/install-texts\")\n")
string(APPEND tav_text_code "set(TAV_TEXTS \"${TAV_TEXTS}\")\n")
foreach(var IN LISTS TAV_TEXT_VARIABLES)
  string(APPEND tav_text_code "set(${var} \"${${var}}\")\n")
endforeach()
install(CODE "${tav_text_code}")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_text.cmake)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB (or the package target): tav_<version>_<arch>.deb, with the
# libraries' packages found from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tav)
set(CPACK_PACKAGE_VENDOR "The TAV developers")
set(CPACK_PACKAGE_CONTACT "${TAV_MAINTAINER}")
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
# The texts made at install time must see /usr as the prefix, with the
# package's staging folder as DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
include(CPack)
