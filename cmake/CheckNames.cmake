cmake_minimum_required(VERSION 3.25)
# Checks that no C++ file names an identifier that the language reserves: one
# that starts with an underscore and a capital letter, or that holds two
# underscores in a row. Names the platform or the language defines (_WIN32,
# __declspec, _Pragma, ...) are written only where theirs are meant and are
# listed below.
# Usage: cmake -DSOURCE=<repo> -P CheckNames.cmake
set(platform _WIN32 _WIN64 _MSC_VER __declspec __cxa_demangle __func__ __FILE__ __LINE__ __has_include
    __attribute__ __GNUC__ __GLIBC__ __clang__ __cplusplus __linux__ __APPLE__ __FreeBSD__ __has_feature __SANITIZE_ADDRESS__
    __lsan_ignore_object __lsan_do_leak_check __asan_default_options __lsan_default_options
    __ubsan_default_options __lsan_default_suppressions __builtin_expect __restrict __x86_64__ __i386__ _Pragma
    _Exit _UCRT)
set(files "")
foreach(dir src tests tools bench)
  file(GLOB_RECURSE found ${SOURCE}/${dir}/*.h ${SOURCE}/${dir}/*.hpp ${SOURCE}/${dir}/*.cpp ${SOURCE}/${dir}/*.c)
  list(APPEND files ${found})
endforeach()
set(failures "")
foreach(path IN LISTS files)
  file(READ ${path} text)
  # Text in quotes and comments names nothing.
  string(REGEX REPLACE "\\\\." "" text "${text}")
  string(REGEX REPLACE "\"[^\"\n]*\"" "\"\"" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(_[A-Z][A-Za-z0-9_]*|[A-Za-z_][A-Za-z0-9_]*__[A-Za-z0-9_]*)" found "${text}")
  foreach(match IN LISTS found)
    string(REGEX REPLACE "^[^A-Za-z0-9_]" "" name "${match}")
    if(NOT name IN_LIST platform)
      file(RELATIVE_PATH shown ${SOURCE} ${path})
      list(APPEND failures "${shown}: ${name}")
    endif()
  endforeach()
endforeach()
if(failures)
  list(REMOVE_DUPLICATES failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Reserved identifiers:\n  ${text}")
endif()
message(STATUS "No reserved identifiers")
