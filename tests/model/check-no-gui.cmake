# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the libraries the model's library and the system library under
# it link (LINKED, separated by "|") name Qt Gui, Widgets or any other
# library that needs a display or the windows.
string(REPLACE "|" ";" linked "${LINKED}")
if(NOT linked MATCHES "Qt6?::Core")
    message(FATAL_ERROR "no Qt Core among the libraries: ${LINKED}")
endif()
foreach(lib IN LISTS linked)
    if(lib MATCHES "Qt6?::(Gui|Widgets|OpenGL|Quick|DBus|Test)|lumetick_ui|lumetick_app")
        message(FATAL_ERROR "the model links ${lib}: it must run with Qt Core alone")
    endif()
endforeach()
message(STATUS "the model links: ${linked}")
