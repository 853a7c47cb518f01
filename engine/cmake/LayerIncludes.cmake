# Finds #include "engine/<layer>/..." lines that climb the layer table: a
# source of one layer naming a header of a layer above it, or of a folder
# that is no layer at all. Linking alone would not catch these: a header-only
# include needs no library.
#
# As a function: engine_check_layer_includes(<layers> <engine dir> <out var>)
# sets <out var> to one message per offending include (empty when clean).
# As a script: cmake -DENGINE_LAYERS=<a,b,...> -DENGINE_DIR=<dir> -P LayerIncludes.cmake
# fails with those messages (commas, since a test command would split a list).
function(engine_check_layer_includes layers engine_dir out_var)
  set(errors)
  foreach(layer ${layers})
    list(FIND layers ${layer} index)
    file(GLOB_RECURSE files ${engine_dir}/${layer}/*.h ${engine_dir}/${layer}/*.cpp)
    foreach(file ${files})
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"engine/[^/\"]+/")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"engine/([^/\"]+)/.*$" "\\1" target "${line}")
        list(FIND layers ${target} targetIndex)
        file(RELATIVE_PATH shown ${engine_dir} ${file})
        string(STRIP "${line}" line)
        if(targetIndex LESS 0)
          list(APPEND errors "${shown}: ${line} names '${target}', which is not an engine layer")
        elseif(targetIndex GREATER index)
          list(APPEND errors "${shown}: ${line} climbs from layer '${layer}' to layer '${target}' above it")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out_var} "${errors}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT ENGINE_LAYERS OR NOT ENGINE_DIR)
    message(FATAL_ERROR "usage: cmake -DENGINE_LAYERS=<a,b,...> -DENGINE_DIR=<dir> -P LayerIncludes.cmake")
  endif()
  string(REPLACE "," ";" ENGINE_LAYERS "${ENGINE_LAYERS}")
  engine_check_layer_includes("${ENGINE_LAYERS}" ${ENGINE_DIR} errors)
  if(errors)
    string(REPLACE ";" "\n  " errors "${errors}")
    message(FATAL_ERROR "engine includes climb the layer table:\n  ${errors}")
  endif()
  message(STATUS "every engine include stays within its layer or below")
endif()
