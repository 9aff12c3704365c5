# SPDX-License-Identifier: GPL-2.0-or-later
# Run by `cmake --install` and by cpack (cmake/install.cmake includes it into
# the install script): the texts that name where the install puts things
# (the man pages, the desktop entry) are made here, from the prefix that the
# install has, not from the one the build was configured with. So
# `cmake --install BUILD --prefix P` and the package each name their own
# data folder and game.
#
# install.cmake sets, before this runs: TAV_TEXT_SOURCES (the dist/ folder),
# TAV_TEXT_WORK (a folder of the build), TAV_TEXTS (SOURCE|DESTINATION|NAME|
# FLAGS items; FLAGS holds gz to compress, head to drop the leading comment
# lines), and the values the texts name (@VAR@).

cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

if(IS_ABSOLUTE "${TAV_INSTALL_DATADIR}")
  set(TAV_DATA_FULL "${TAV_INSTALL_DATADIR}")
else()
  set(TAV_DATA_FULL "${CMAKE_INSTALL_PREFIX}/${TAV_INSTALL_DATADIR}")
endif()
if(IS_ABSOLUTE "${TAV_INSTALL_GAMESDIR}")
  set(TAV_GAME_FULL "${TAV_INSTALL_GAMESDIR}/tav")
else()
  set(TAV_GAME_FULL "${CMAKE_INSTALL_PREFIX}/${TAV_INSTALL_GAMESDIR}/tav")
endif()

# Installs into different places (or a package made beside an install)
# keep apart.
string(MD5 tav_key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(tav_work "${TAV_TEXT_WORK}/${tav_key}")
file(MAKE_DIRECTORY "${tav_work}")

foreach(item IN LISTS TAV_TEXTS)
  string(REPLACE "|" ";" fields "${item}")
  list(GET fields 0 source)
  list(GET fields 1 destination)
  list(GET fields 2 name)
  list(GET fields 3 flags)
  file(READ "${TAV_TEXT_SOURCES}/${source}" text)
  if(flags MATCHES "head")
    # The licence line and the note on where the file goes, which the
    # file's own format has no room for.
    string(REGEX REPLACE "^(#[^\n]*\n)+" "" text "${text}")
  endif()
  string(CONFIGURE "${text}" text @ONLY)
  file(WRITE "${tav_work}/${name}" "${text}")
  set(made "${tav_work}/${name}")
  if(flags MATCHES "gz")
    # -n: no name or time stamp in the header, so the bytes depend on the
    # text alone, as Debian wants them.
    execute_process(COMMAND "${TAV_GZIP}" -9nf "${made}" COMMAND_ERROR_IS_FATAL ANY)
    set(made "${made}.gz")
  endif()
  if(NOT IS_ABSOLUTE "${destination}")
    set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
  endif()
  file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${made}")
endforeach()

cmake_policy(POP)
