# Helpers shared by the layers' build files.

# kestrune_platform_sources(LIST) keeps in the list LIST only the files of the platform built
# for: a file whose name ends in Windows.cpp is built for Windows only, one ending in Posix.cpp
# everywhere else.
function(kestrune_platform_sources list)
  if(WIN32)
    list(FILTER ${list} EXCLUDE REGEX "Posix\\.cpp$")
  else()
    list(FILTER ${list} EXCLUDE REGEX "Windows\\.cpp$")
  endif()
  set(${list} ${${list}} PARENT_SCOPE)
endfunction()

# kestrune_layer(NAME DEPS dep...) builds the static library NAME from every .cpp
# below src/NAME (of the platform built for). Includes are rooted at src/, so code writes
# #include "gx/GxSprite.h".
function(kestrune_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp ${CMAKE_SOURCE_DIR}/src/${name}/*.c)
  kestrune_platform_sources(sources)
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()
