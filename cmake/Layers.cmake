# quorvale_leave_out(LIST TOP REGEX): LIST without the files whose path inside the folder TOP
# matches REGEX, so that where the tree itself stands never decides what is left out.
function(quorvale_leave_out list top regex)
  set(kept)
  foreach(file IN LISTS ${list})
    file(RELATIVE_PATH inside ${top} ${file})
    if(NOT inside MATCHES "${regex}")
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${list} ${kept} PARENT_SCOPE)
endfunction()

# quorvale_layer(NAME [LOWER...] [EXCLUDE REGEX]): the static library quorvale_NAME from the
# sources in NAME/ (and its subfolders), linked to the layers it stands on; EXCLUDE leaves out
# the sources whose path inside NAME/ matches REGEX.
#
# Each layer's headers are reached as "NAME/file.h" through a folder of the build tree that holds
# a link to NAME/ alone, so a layer's include path holds its own folder and those of the layers
# it links, never the whole source tree: an include of a layer above fails to compile.
function(quorvale_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "EXCLUDE" "")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  if(LAYER_EXCLUDE)
    quorvale_leave_out(sources ${CMAKE_SOURCE_DIR}/${name} "${LAYER_EXCLUDE}")
  endif()
  set(staged ${CMAKE_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${staged})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${name} ${staged}/${name} SYMBOLIC)
  add_library(quorvale_${name} STATIC ${sources})
  quorvale_warnings(quorvale_${name})
  target_include_directories(quorvale_${name} PUBLIC ${staged})
  foreach(lower IN LISTS LAYER_UNPARSED_ARGUMENTS)
    target_link_libraries(quorvale_${name} PUBLIC quorvale_${lower})
  endforeach()
endfunction()
