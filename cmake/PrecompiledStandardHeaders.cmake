# Read by a build configured with -DCMAKE_PROJECT_INCLUDE=<this file>: every library and program
# of the build compiles its C++ files starting from one precompiled header of the standard library
# headers the tree includes most, which takes some 30% off a cold build with GCC. `make test`
# builds its program for heaptrack so (see the Makefile); the test build does not, since it is the
# build that catches a file that leaves out an include it needs.
set(KESTRUNE_PRECOMPILED_HEADERS
    <algorithm> <any> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
    <cstring> <deque> <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <set>
    <span> <sstream> <stdexcept> <string> <string_view> <thread> <unordered_map> <unordered_set>
    <utility> <variant> <vector>)

function(kestrune_precompile_headers_in dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
      foreach(header IN LISTS KESTRUNE_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
      endforeach()
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    kestrune_precompile_headers_in(${folder})
  endforeach()
endfunction()

# Once every folder has made its targets: at the end of the top folder's CMakeLists.txt.
function(kestrune_precompile_headers)
  kestrune_precompile_headers_in(${CMAKE_SOURCE_DIR})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kestrune_precompile_headers)
