# Build-time contact settings and the printer. They are fixed into the program;
# nothing changes them while it runs.
set(QUORVALE_COORDINATOR_ADDRESS "1:3600/42" CACHE STRING "FidoNet address of the network coordinator (zone:net/node)")
set(QUORVALE_COORDINATOR_BBS_PHONE "1-555-555-0142" CACHE STRING "Phone number of the coordinator's BBS (digit groups joined by hyphens)")
set(QUORVALE_HUB_ADDRESS "77:100/1" CACHE STRING "Address of the network hub (zone:net/node)")

# Print queues come with the CUPS client library (Debian: libcups2-dev); without it the
# printer can only be a device.
find_package(Cups)
if(CUPS_FOUND)
  set(QUORVALE_DEFAULT_PRINTER "cups:")
else()
  set(QUORVALE_DEFAULT_PRINTER "/dev/lp0")
endif()
set(QUORVALE_PRINTER "${QUORVALE_DEFAULT_PRINTER}" CACHE STRING
    "Printer of the printed echo listing: a device path, cups:NAME, cups: (the default destination) or ipp://HOST:PORT/printers/NAME")

foreach(var QUORVALE_COORDINATOR_ADDRESS QUORVALE_HUB_ADDRESS)
  if(NOT "${${var}}" MATCHES "^[0-9]+:[0-9]+/[0-9]+$")
    message(FATAL_ERROR "${var} is \"${${var}}\": it must be a node address of the form zone:net/node, for example 1:3600/42")
  endif()
endforeach()
if(NOT "${QUORVALE_COORDINATOR_BBS_PHONE}" MATCHES "^[0-9]+(-[0-9]+)*$")
  message(FATAL_ERROR "QUORVALE_COORDINATOR_BBS_PHONE is \"${QUORVALE_COORDINATOR_BBS_PHONE}\": it must be digit groups joined by hyphens, for example 1-555-555-0142")
endif()
if("${QUORVALE_PRINTER}" MATCHES "^/")
  set(QUORVALE_PRINTER_IS_QUEUE OFF)
  set(printer_means "the printer device ${QUORVALE_PRINTER}")
elseif("${QUORVALE_PRINTER}" STREQUAL "cups:")
  set(QUORVALE_PRINTER_IS_QUEUE ON)
  set(printer_means "the user's default CUPS destination")
elseif("${QUORVALE_PRINTER}" MATCHES "^cups:[^] \t/#'\"\\]+$")
  set(QUORVALE_PRINTER_IS_QUEUE ON)
  string(REGEX REPLACE "^cups:" "" printer_queue "${QUORVALE_PRINTER}")
  set(printer_means "the CUPS queue ${printer_queue}")
elseif("${QUORVALE_PRINTER}" MATCHES "^ipp://[^/:@ \t]+(:[0-9]+)?/printers/[^] \t/#?'\"\\]+$")
  set(QUORVALE_PRINTER_IS_QUEUE ON)
  set(printer_means "the print queue ${QUORVALE_PRINTER}")
else()
  message(FATAL_ERROR "QUORVALE_PRINTER is \"${QUORVALE_PRINTER}\": it must be a device path (/dev/lp0, /dev/usb/lp0), "
                      "cups:NAME (a CUPS queue), cups: (the default CUPS destination) or ipp://HOST:PORT/printers/NAME")
endif()
if(QUORVALE_PRINTER_IS_QUEUE AND NOT CUPS_FOUND)
  message(FATAL_ERROR "QUORVALE_PRINTER is \"${QUORVALE_PRINTER}\": a print queue needs the CUPS client library, which "
                      "was not found. Install it (Debian and Ubuntu: apt-get install libcups2-dev) and configure again, "
                      "or set a device path such as /dev/lp0")
endif()
message(STATUS "Printer: ${printer_means} (QUORVALE_PRINTER=${QUORVALE_PRINTER})")
string(REGEX REPLACE ":.*" "" QUORVALE_HUB_ZONE "${QUORVALE_HUB_ADDRESS}")
# The printer as the program's text spells it: a device path may hold any character but the
# NUL, and a ", a \ or a line end is escaped there.
string(REPLACE "\\" "\\\\" QUORVALE_PRINTER_LITERAL "${QUORVALE_PRINTER}")
string(REPLACE "\"" "\\\"" QUORVALE_PRINTER_LITERAL "${QUORVALE_PRINTER_LITERAL}")
string(REPLACE "\n" "\\n" QUORVALE_PRINTER_LITERAL "${QUORVALE_PRINTER_LITERAL}")
string(REPLACE "\r" "\\r" QUORVALE_PRINTER_LITERAL "${QUORVALE_PRINTER_LITERAL}")
# The description holds the setting as it is, or a queue's name, which has none of those.
string(REPLACE "${QUORVALE_PRINTER}" "${QUORVALE_PRINTER_LITERAL}" QUORVALE_PRINTER_MEANS_LITERAL "${printer_means}")

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
