# How the program is linked, for the time from exec to its first screen. With the C++ runtime
# as shared libraries, four fifths of it went to the dynamic loader binding libstdc++. Linked
# into the program, the runtime costs nothing until used, and the program needs only the C
# library, shared as on every normal system program. A fully static binary starts a little
# faster still, but it is no normal package: Debian's checks reject it, it gets no C library
# fixes, and it cannot take in a shared library (such as a printing system's) that the
# platform brings. The measurements: docs/performance.md, bench/startup_link_choices.sh.
# Off, the program starts as it did (the start-up instruction test then fails, as it should).
option(QUORVALE_FAST_START_LINK "Link the C++ runtime into the program, for a fast start" ON)

# quorvale_fast_start_link(TARGET): links the executable TARGET that way.
function(quorvale_fast_start_link target)
  if(NOT QUORVALE_FAST_START_LINK OR QUORVALE_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  # --gc-sections drops what the program never calls from the runtime; --as-needed keeps
  # the list of shared libraries to those that are used.
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc LINKER:--gc-sections LINKER:--as-needed)
endfunction()
