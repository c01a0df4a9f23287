# Embeds the program's asset files into a static library.
#
# kestrune_embed_assets(TARGET) builds the static library TARGET holding every file under
# assets/ (id = its path, "assets/images/player.png") and under src/gx/assets/ (id = "gx/" +
# its path below that folder, "gx/fonts/smallpixel.ttf"). The bytes go in through the
# assembler's .incbin; a generated table gives each asset its id, type and extent, reached
# through hostkit::utils::embeddedAssets() (hostkit/utils/EmbeddedAssets.h). Adding or removing a file
# re-runs the configure step on the next build (CONFIGURE_DEPENDS), and editing one rebuilds
# the table's object, so no code changes when the asset set changes.

# Ogg Vorbis files under assets/music/ are MUSIC; the ones listed here are SOUND instead.
set(KESTRUNE_MUSIC_FILES_AS_SOUND
    "assets/music/title.ogg"
    "assets/music/endless_calmness.ogg")

# The bytes of an image's start kept apart from it (a PNG states its size in its first 33).
set(KESTRUNE_ASSET_HEAD_BYTES 64)

# The type of an asset id, by its folder and extension.
function(kestrune_asset_type id out)
  get_filename_component(ext "${id}" LAST_EXT)
  string(TOLOWER "${ext}" ext)
  if(ext STREQUAL ".png" OR ext STREQUAL ".jpg" OR ext STREQUAL ".jpeg")
    set(type IMAGE)
  elseif(ext STREQUAL ".wav")
    set(type SOUND)
  elseif(ext STREQUAL ".ogg")
    if(id MATCHES "^assets/music/" AND NOT id IN_LIST KESTRUNE_MUSIC_FILES_AS_SOUND)
      set(type MUSIC)
    else()
      set(type SOUND)
    endif()
  elseif(ext STREQUAL ".ttf" OR ext STREQUAL ".otf")
    set(type FONT)
  elseif(ext STREQUAL ".yaml" OR ext STREQUAL ".yml" OR ext STREQUAL ".txt" OR ext STREQUAL ".json")
    set(type TEXT)
  else()
    set(type BINARY)
  endif()
  set(${out} ${type} PARENT_SCOPE)
endfunction()

# kestrune_asset_table(NAME OUT [REPLACE ID PATH]...) writes the table of every asset as
# NAME_table.cpp in the current build folder and puts its path in OUT; each REPLACE embeds the
# file PATH under the id ID in place of the file of that id. The source is to be compiled where
# this is called (its dependencies on the asset files are set in this folder).
function(kestrune_asset_table name out)
  cmake_parse_arguments(ARG "" "" "REPLACE" ${ARGN})
  set(game_root ${CMAKE_SOURCE_DIR}/assets)
  set(engine_root ${CMAKE_SOURCE_DIR}/src/gx/assets)
  file(GLOB_RECURSE game_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${game_root}/*)
  file(GLOB_RECURSE engine_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${engine_root}/*)
  list(SORT game_files)
  list(SORT engine_files)

  set(ids "")
  set(paths "")
  foreach(path IN LISTS engine_files)
    file(RELATIVE_PATH rel ${engine_root} ${path})
    list(APPEND ids "gx/${rel}")
    list(APPEND paths "${path}")
  endforeach()
  foreach(path IN LISTS game_files)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${path})
    list(APPEND ids "${rel}")
    list(APPEND paths "${path}")
  endforeach()
  list(LENGTH ARG_REPLACE count)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET ARG_REPLACE ${i} id)
      list(GET ARG_REPLACE ${j} path)
      list(FIND ids "${id}" at)
      if(at LESS 0)
        message(FATAL_ERROR "kestrune_asset_table: no asset \"${id}\" to replace")
      endif()
      list(REMOVE_AT paths ${at})
      list(INSERT paths ${at} "${path}")
    endforeach()
  endif()

  set(asm "")
  set(head_asm "")
  set(decls "")
  set(rows "")
  set(index 0)
  foreach(id path IN ZIP_LISTS ids paths)
    if(id MATCHES "/\\.")  # hidden files (editor and OS droppings) are not assets
      continue()
    endif()
    kestrune_asset_type("${id}" type)
    set(sym "kestrune_asset_${index}")
    string(REPLACE "\\" "\\\\" quoted "${path}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(APPEND asm
      "    \".balign 16\\n\"\n"
      "    KESTRUNE_ASM_GLOBAL(${sym})\n"
      "    KESTRUNE_ASM_LABEL(${sym})\n"
      "    \".incbin \\\"${quoted}\\\"\\n\"\n"
      "    KESTRUNE_ASM_GLOBAL(${sym}_end)\n"
      "    KESTRUNE_ASM_LABEL(${sym}_end)\n"
      "    \".byte 0\\n\"\n")
    string(APPEND decls "extern const unsigned char ${sym}[];\nextern const unsigned char ${sym}_end[];\n")
    string(REPLACE "\\" "\\\\" cid "${id}")
    string(REPLACE "\"" "\\\"" cid "${cid}")
    set(head "")
    if(type STREQUAL "IMAGE")
      # An image's first bytes (its size among them) again, beside the other images' and away
      # from the image itself: an image that is never drawn is never read.
      file(SIZE "${path}" bytes)
      if(bytes GREATER ${KESTRUNE_ASSET_HEAD_BYTES})
        set(bytes ${KESTRUNE_ASSET_HEAD_BYTES})
      endif()
      string(APPEND head_asm
        "    KESTRUNE_ASM_GLOBAL(${sym}_head)\n"
        "    KESTRUNE_ASM_LABEL(${sym}_head)\n"
        "    \".incbin \\\"${quoted}\\\", 0, ${bytes}\\n\"\n")
      string(APPEND decls "extern const unsigned char ${sym}_head[];\n")
      set(head ", ${sym}_head, ${bytes}")
    endif()
    string(APPEND rows "    {\"${cid}\", hostkit::utils::AssetType::${type}, ${sym}, ${sym}_end${head}},\n")
    math(EXPR index "${index} + 1")
  endforeach()

  set(KESTRUNE_ASSET_COUNT ${index})
  set(KESTRUNE_ASSET_ASM "${asm}${head_asm}")
  set(KESTRUNE_ASSET_DECLS "${decls}")
  set(KESTRUNE_ASSET_ROWS "${rows}")
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${name}_table.cpp)
  # configure_file rewrites the table only when its text changes.
  configure_file(${CMAKE_SOURCE_DIR}/cmake/EmbeddedAssets.cpp.in ${generated} @ONLY)
  # The assembler reads the files, so the object must be rebuilt when any of them changes.
  set_source_files_properties(${generated} PROPERTIES OBJECT_DEPENDS "${paths}")
  set(${out} ${generated} PARENT_SCOPE)
endfunction()

function(kestrune_embed_assets target)
  kestrune_asset_table(${target} table)
  add_library(${target} STATIC ${table})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
endfunction()
