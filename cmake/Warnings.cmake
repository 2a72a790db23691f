# The warnings every target of the tree is built with, set on each target rather than globally
# so that what the tree links from elsewhere keeps its own. QUORVALE_WERROR turns them into
# errors; make test and CI build with it on.
option(QUORVALE_WERROR "Treat compiler warnings as errors" OFF)

function(quorvale_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion)
  if(QUORVALE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
