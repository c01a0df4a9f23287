cmake_minimum_required(VERSION 3.25)
# Checks that no source file includes a header of a higher layer.
# Usage: cmake -DSOURCE=<repo> -DLAYERS=hostkit,scene,... [-DAPART=bloc:gx,...] -P CheckLayers.cmake
# LAYERS lists the layers lowest first; a file below src/<layer> may include
# headers of its own layer and of layers listed before it. src/main sits on top.
# APART lists pairs "a:b" of layers that stand side by side: a file of a never
# includes a header of b, although b is listed before a.
string(REPLACE "," ";" LAYERS "${LAYERS}")
string(REPLACE "," ";" APART "${APART}")
set(order ${LAYERS} main)
set(failures "")
foreach(layer IN LISTS order)
  list(FIND order ${layer} rank)
  file(GLOB_RECURSE files ${SOURCE}/src/${layer}/*.h ${SOURCE}/src/${layer}/*.hpp ${SOURCE}/src/${layer}/*.cpp
       ${SOURCE}/src/${layer}/*.c)
  foreach(path IN LISTS files)
    file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][A-Za-z0-9_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([A-Za-z0-9_]+)/.*" "\\1" target "${line}")
      list(FIND order ${target} targetRank)
      list(FIND APART "${layer}:${target}" apartIndex)
      if(targetRank GREATER rank OR apartIndex GREATER -1)
        file(RELATIVE_PATH shown ${SOURCE} ${path})
        string(STRIP "${line}" line)
        list(APPEND failures "${shown} (${layer}) includes ${target}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes that point to a higher layer (order: ${order}):\n  ${text}")
endif()
list(JOIN order " < " shownOrder)
list(JOIN APART ", " shownApart)
message(STATUS "Every include keeps the layer order ${shownOrder}, and apart ${shownApart}")
