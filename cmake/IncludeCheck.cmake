# The include check of every unit of the build, run by the build (cmake/CheckIncludes.cmake
# says what it checks). A unit is a folder's files and the targets they are compiled into:
#
#   vantrel_check_includes(<unit> FOLDER <folder> FILES <files...> [TARGETS <targets...>]
#                          [LAYER <layer>] [ALLOW <folders...>] [FIXTURES] [NOQT])
#
# A unit may include from its own folder and from the folders of what its targets (or its
# layer, by the links declared in vantrel_layer) link, directly or not. ALLOW adds folders of
# header-only code the unit uses without linking it; FIXTURES lets tests, benchmarks and fuzz
# targets include the test fixtures of the layers they link (tests/<folder>/). A unit is
# Qt-free when it says NOQT (the Qt-free layers) or when nothing it links is Qt.
#
# The units are written out by vantrel_include_checks(), called once at the end of the top
# CMakeLists, when every target and link is known. Each unit's check runs again only when
# one of its files changes, and the unit's targets compile only after it has passed.

set_property(GLOBAL PROPERTY VANTREL_INCLUDE_UNITS "")

function(vantrel_check_includes unit)
  cmake_parse_arguments(PARSE_ARGV 1 arg "FIXTURES;NOQT" "FOLDER;LAYER" "FILES;TARGETS;ALLOW")
  if(NOT arg_FILES)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY VANTREL_INCLUDE_UNITS ${unit})
  foreach(key FOLDER LAYER FILES TARGETS ALLOW FIXTURES NOQT)
    set_property(GLOBAL PROPERTY VANTREL_INCLUDE_${unit}_${key} "${arg_${key}}")
  endforeach()
  foreach(target IN LISTS arg_TARGETS)
    set_property(TARGET ${target} PROPERTY VANTREL_INCLUDE_FOLDER "${arg_FOLDER}")
  endforeach()
endfunction()

# Everything the nodes (layer names and targets) link, directly or not: the folders of our
# layers and units in it, the layers in it, and whether a Qt target is among it.
function(_vantrel_link_closure folders_out layers_out qt_out)
  set(queue ${ARGN})
  set(seen "")
  set(folders "")
  set(layers "")
  set(qt FALSE)
  while(queue)
    list(POP_FRONT queue node)
    if(node MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(node "${CMAKE_MATCH_1}")
    endif()
    if(node IN_LIST seen OR node MATCHES "^(\\$<|::@)")
      continue()
    endif()
    list(APPEND seen "${node}")
    if(node MATCHES "^Qt6?::")
      set(qt TRUE)
      continue()
    endif()
    get_property(is_layer GLOBAL PROPERTY VANTREL_FOLDER_${node} SET)
    if(is_layer)
      get_property(folder GLOBAL PROPERTY VANTREL_FOLDER_${node})
      get_property(links GLOBAL PROPERTY VANTREL_LINKS_${node})
      list(APPEND folders "${folder}")
      list(APPEND layers "${node}")
      list(APPEND queue ${links})
    endif()
    if(TARGET ${node})
      get_target_property(imported ${node} IMPORTED)
      if(NOT imported)
        get_target_property(folder ${node} VANTREL_INCLUDE_FOLDER)
        if(folder)
          list(APPEND folders "${folder}")
        endif()
        get_target_property(links ${node} LINK_LIBRARIES)
        if(links)
          list(APPEND queue ${links})
        endif()
      endif()
    endif()
  endwhile()
  list(REMOVE_DUPLICATES folders)
  set(${folders_out} ${folders} PARENT_SCOPE)
  set(${layers_out} ${layers} PARENT_SCOPE)
  set(${qt_out} ${qt} PARENT_SCOPE)
endfunction()

function(vantrel_include_checks)
  get_property(units GLOBAL PROPERTY VANTREL_INCLUDE_UNITS)
  # Test folders own their files even in a build without tests.
  set(owners tests/support)
  foreach(layer IN LISTS VANTREL_LAYERS)
    get_property(folder GLOBAL PROPERTY VANTREL_FOLDER_${layer})
    list(APPEND owners "${folder}" "tests/${folder}")
  endforeach()
  foreach(unit IN LISTS units)
    get_property(folder GLOBAL PROPERTY VANTREL_INCLUDE_${unit}_FOLDER)
    list(APPEND owners "${folder}")
  endforeach()
  list(REMOVE_DUPLICATES owners)

  set(dir "${CMAKE_BINARY_DIR}/include-check")
  set(stamps "")
  foreach(unit IN LISTS units)
    foreach(key FOLDER LAYER FILES TARGETS ALLOW FIXTURES NOQT)
      get_property(${key} GLOBAL PROPERTY VANTREL_INCLUDE_${unit}_${key})
    endforeach()
    _vantrel_link_closure(linked layers qt ${LAYER} ${TARGETS})
    set(allow "${FOLDER}" ${linked} ${ALLOW})
    if(FIXTURES)
      foreach(layer IN LISTS layers)
        get_property(folder GLOBAL PROPERTY VANTREL_FOLDER_${layer})
        list(APPEND allow "tests/${folder}")
      endforeach()
    endif()
    list(REMOVE_DUPLICATES allow)
    if(NOQT OR NOT qt)
      set(qt_free ON)
    else()
      set(qt_free OFF)
    endif()

    set(config "${dir}/${unit}.cmake")
    string(CONCAT content
      "set(ROOT [==[${CMAKE_SOURCE_DIR}]==])\n"
      "set(GENERATED [==[${CMAKE_BINARY_DIR}/generated]==])\n"
      "set(OWNERS [==[${owners}]==])\n"
      "set(NAME [==[${unit}]==])\n"
      "set(FILES [==[${FILES}]==])\n"
      "set(ALLOW [==[${allow}]==])\n"
      "set(QT_FREE ${qt_free})\n")
    # Written only when it changes, so that a new configure does not rerun every check.
    set(old "")
    if(EXISTS "${config}")
      file(READ "${config}" old)
    endif()
    if(NOT old STREQUAL content)
      file(WRITE "${config}" "${content}")
    endif()

    set(stamp "${dir}/${unit}.stamp")
    add_custom_command(OUTPUT "${stamp}"
      COMMAND ${CMAKE_COMMAND} -DCONFIG=${config} -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake
      COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
      DEPENDS ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake "${config}" ${FILES}
      COMMENT "Checking the includes of ${unit}"
      VERBATIM)
    add_custom_target(include_check_${unit} DEPENDS "${stamp}")
    foreach(target IN LISTS TARGETS)
      add_dependencies(${target} include_check_${unit})
    endforeach()
    list(APPEND stamps include_check_${unit})
  endforeach()
  # Header-only folders have no target to wait for their check: the build runs them all.
  add_custom_target(include_check ALL)
  add_dependencies(include_check ${stamps})
endfunction()
