# The layer rules of the engine: engine_layer() makes one layer library and
# refuses a dependency on a layer that is not below it; a deferred check does
# the same for links added elsewhere. The caller sets ENGINE_LAYERS, bottom
# to top, before including this file.
include(${CMAKE_CURRENT_LIST_DIR}/LayerIncludes.cmake)

# Kept globally: the deferred check runs in the top directory's scope.
if(NOT ENGINE_LAYERS)
  message(FATAL_ERROR "set ENGINE_LAYERS, the layer table, before including EngineLayers.cmake")
endif()
set_property(GLOBAL PROPERTY ENGINE_LAYER_TABLE "${ENGINE_LAYERS}")

# engine_layer(<name> [DEPENDS <lower layer>...] [PUBLIC <lib>...] [PRIVATE <lib>...])
# Makes engine_<name> from every source under engine/<name>/.
function(engine_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS;PUBLIC;PRIVATE")
  get_property(layers GLOBAL PROPERTY ENGINE_LAYER_TABLE)
  list(FIND layers ${name} index)
  if(index LESS 0)
    message(FATAL_ERROR "engine_layer(${name}): '${name}' is not in the layer table at the top of engine/CMakeLists.txt")
  endif()
  set(links)
  foreach(dep ${arg_DEPENDS})
    _engine_refuse_upward(${name} ${dep})
    list(APPEND links engine_${dep})
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  add_library(engine_${name} STATIC ${sources})
  target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(engine_${name} PUBLIC GLM_FORCE_XYZW_ONLY)
  target_link_libraries(engine_${name} PUBLIC ${links} ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  set_property(TARGET engine_${name} PROPERTY ENGINE_LAYER ${name})
  set_property(GLOBAL APPEND PROPERTY ENGINE_LAYER_TARGETS engine_${name})
endfunction()

# Fails configuration when layer <name> would depend on layer <dep> at or above it.
function(_engine_refuse_upward name dep)
  get_property(layers GLOBAL PROPERTY ENGINE_LAYER_TABLE)
  list(FIND layers ${name} index)
  list(FIND layers ${dep} depIndex)
  if(depIndex LESS 0)
    message(FATAL_ERROR "engine layer '${name}' depends on '${dep}', which is not an engine layer")
  endif()
  if(NOT depIndex LESS index)
    message(FATAL_ERROR "engine layer '${name}' may not depend on '${dep}': '${dep}' is not below '${name}' "
                        "in the layer table at the top of engine/CMakeLists.txt")
  endif()
endfunction()

# Runs once the whole project is configured, so links that other files add
# to a layer library are held to the table too.
function(_engine_check_layer_links)
  get_property(targets GLOBAL PROPERTY ENGINE_LAYER_TARGETS)
  foreach(target ${targets})
    get_target_property(name ${target} ENGINE_LAYER)
    get_target_property(direct ${target} LINK_LIBRARIES)
    get_target_property(usage ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib ${direct} ${usage})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(TARGET ${lib})
        get_target_property(dep ${lib} ENGINE_LAYER)
        if(dep)
          _engine_refuse_upward(${name} ${dep})
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _engine_check_layer_links)
