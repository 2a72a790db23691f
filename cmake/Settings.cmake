# Build-time contact settings and the printer device. They are fixed into the program;
# nothing changes them while it runs.
set(QUORVALE_COORDINATOR_ADDRESS "1:3600/42" CACHE STRING "FidoNet address of the network coordinator (zone:net/node)")
set(QUORVALE_COORDINATOR_BBS_PHONE "1-555-555-0142" CACHE STRING "Phone number of the coordinator's BBS (digit groups joined by hyphens)")
set(QUORVALE_HUB_ADDRESS "77:100/1" CACHE STRING "Address of the network hub (zone:net/node)")
set(QUORVALE_PRINTER "/dev/lp0" CACHE STRING "Printer device the printed echo listing is sent to")

foreach(var QUORVALE_COORDINATOR_ADDRESS QUORVALE_HUB_ADDRESS)
  if(NOT "${${var}}" MATCHES "^[0-9]+:[0-9]+/[0-9]+$")
    message(FATAL_ERROR "${var} is \"${${var}}\": it must be a node address of the form zone:net/node, for example 1:3600/42")
  endif()
endforeach()
if(NOT "${QUORVALE_COORDINATOR_BBS_PHONE}" MATCHES "^[0-9]+(-[0-9]+)*$")
  message(FATAL_ERROR "QUORVALE_COORDINATOR_BBS_PHONE is \"${QUORVALE_COORDINATOR_BBS_PHONE}\": it must be digit groups joined by hyphens, for example 1-555-555-0142")
endif()
if("${QUORVALE_PRINTER}" STREQUAL "")
  message(FATAL_ERROR "QUORVALE_PRINTER must name a device path, for example /dev/lp0")
endif()
string(REGEX REPLACE ":.*" "" QUORVALE_HUB_ZONE "${QUORVALE_HUB_ADDRESS}")

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
