# The Debian package: `make package` (or `cpack -G DEB` in a build directory) makes
# quorvale_VERSION_ARCH.deb of the program, its manual page, the copyright file and the
# changelog, depending on what the program links as dpkg-shlibdeps finds it.
#
# `cmake --install` puts the manual page as it is; the package carries it, and the changelog,
# compressed as Debian has them. Those files are a component of their own, left out of a
# plain install and taken in by the package.
set(QUORVALE_PACKAGE_VERSION "${PROJECT_VERSION}" CACHE STRING "Version of the Debian package (the project's, which --version shows)")
set(QUORVALE_PACKAGE_MAINTAINER "Quorvale application generator developers <developers@quorvale.invalid>"
    CACHE STRING "Maintainer of the Debian package, as Name <address>")

set(CPACK_PACKAGE_NAME quorvale)
set(CPACK_PACKAGE_VERSION ${QUORVALE_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUORVALE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "application generator for the Quorvale echomail network")
# The long description, a line at most 79 columns wide (an empty line between paragraphs).
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A full-screen, keyboard-driven 80x25 colour text program for the sysop of a"
  "bulletin-board system who wants to join the Quorvale echomail network."
  ""
  "From a menu bar with pull-down menus it takes the operator through a framed"
  "form of twelve questions (name, address, the board's name and phone number,"
  "modem speed, mailer, alias, board software) and writes the answers, under a"
  "header that says where to send them, into an application file in the current"
  "directory. It shows the network's echomail areas on screen in three pages,"
  "sends the list to the printer, or writes it to a file."
  ""
  "It needs a terminal of at least 80 columns and 25 rows that uses UTF-8.")

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program opens the CUPS client library itself when it first prints to a queue, so
# dpkg-shlibdeps cannot see it in the binary: the package that ships it here is named too
# (libcups2 on Debian 12, libcups2t64 after it).
if(CUPS_FOUND)
  get_filename_component(cups_dir "${CUPS_LIBRARIES}" DIRECTORY)
  set(cups_package libcups2)
  execute_process(COMMAND dpkg-query -S "${cups_dir}/${QUORVALE_CUPS_SONAME}" OUTPUT_VARIABLE owner
                  ERROR_QUIET RESULT_VARIABLE owner_failed)
  if(NOT owner_failed AND owner MATCHES "^([^:, ]+)")
    set(cups_package ${CMAKE_MATCH_1})
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS ${cups_package})
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Everything the project installs, and the package's own files, in one package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)

# The manual page and the changelog compressed as Debian wants them: gzip -9, no name or time
# inside, so that the same sources give the same package.
set(debian_files ${CMAKE_BINARY_DIR}/debian)
configure_file(${CMAKE_SOURCE_DIR}/docs/changelog.in ${debian_files}/changelog @ONLY)
add_custom_command(
  OUTPUT ${debian_files}/quorvale.1.gz ${debian_files}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/docs/quorvale.1 ${debian_files}/quorvale.1
  COMMAND gzip -9nf ${debian_files}/quorvale.1
  COMMAND ${CMAKE_COMMAND} -E copy ${debian_files}/changelog ${debian_files}/changelog.copy
  COMMAND gzip -9nf ${debian_files}/changelog.copy
  COMMAND ${CMAKE_COMMAND} -E rename ${debian_files}/changelog.copy.gz ${debian_files}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/quorvale.1 ${debian_files}/changelog
  COMMENT "Compressing the manual page and the changelog for the package"
  VERBATIM)
add_custom_target(quorvale_debian_files ALL DEPENDS ${debian_files}/quorvale.1.gz ${debian_files}/changelog.gz)

install(FILES ${debian_files}/quorvale.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/docs/copyright ${debian_files}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

include(CPack)
