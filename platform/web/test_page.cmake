# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the test page's index.html from the release page's: page_test.js
# goes in before page.js.
#   cmake -DIN=index.html -DOUT=test/index.html -P test_page.cmake
file(READ "${IN}" page)
string(REPLACE "<script src=\"page.js\"></script>"
       "<script src=\"page_test.js\"></script>\n<script src=\"page.js\"></script>" test_page "${page}")
if(test_page STREQUAL page)
  message(FATAL_ERROR "${IN} does not load page.js as the test page expects")
endif()
file(WRITE "${OUT}" "${test_page}")
