# One library per layer folder, sources found by glob so that new files need no list edits.
# vantrel_layer(<name> <folder> QT|NOQT [links...])

set(VANTREL_LAYERS "")
set(VANTREL_QT_FREE_LAYERS "")

function(_vantrel_layer_sources out folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_SOURCE_DIR}/${folder}/*.h")
  # Sub-folders that are layers of their own, or have their own CMakeLists, are not ours.
  file(GLOB_RECURSE sublists "${CMAKE_SOURCE_DIR}/${folder}/*/CMakeLists.txt")
  set(excluded ${VANTREL_ALL_LAYER_FOLDERS})
  foreach(l IN LISTS sublists)
    get_filename_component(d "${l}" DIRECTORY)
    file(RELATIVE_PATH d "${CMAKE_SOURCE_DIR}" "${d}")
    list(APPEND excluded "${d}")
  endforeach()
  foreach(ex IN LISTS excluded)
    if(NOT ex STREQUAL folder)
      string(FIND "${ex}/" "${folder}/" at)
      if(at EQUAL 0)
        list(FILTER srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${ex}/")
      endif()
    endif()
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# All layer folders are declared up front so that a parent folder can leave out a child layer.
set(VANTREL_ALL_LAYER_FOLDERS
    kernel graphics framework model format reports exchange appdata platform controls drawing
    views app dialogs)

function(vantrel_layer name folder qt)
  set(links ${ARGN})
  foreach(dep IN LISTS links)
    list(FIND VANTREL_LAYERS ${dep} at)
    if(at EQUAL -1)
      message(FATAL_ERROR "Layer ${name} links ${dep}, which does not come before it")
    endif()
    if(qt STREQUAL "NOQT")
      list(FIND VANTREL_QT_FREE_LAYERS ${dep} free)
      if(free EQUAL -1)
        message(FATAL_ERROR "Qt-free layer ${name} links Qt-bound layer ${dep}")
      endif()
    endif()
  endforeach()
  set(VANTREL_LAYERS ${VANTREL_LAYERS} ${name} PARENT_SCOPE)
  if(qt STREQUAL "NOQT")
    set(VANTREL_QT_FREE_LAYERS ${VANTREL_QT_FREE_LAYERS} ${name} PARENT_SCOPE)
  endif()
  set_property(GLOBAL PROPERTY VANTREL_LINKS_${name} ${links})
  set_property(GLOBAL PROPERTY VANTREL_FOLDER_${name} ${folder})
  set_property(GLOBAL PROPERTY VANTREL_QT_${name} ${qt})

  _vantrel_layer_sources(srcs ${folder})
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    return() # an empty folder gets its target when its first code lands
  endif()

  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/generated")
  foreach(dep IN LISTS links)
    # Link the nearest layers that exist; an empty one passes its own links through.
    _vantrel_resolve(resolved ${dep})
    target_link_libraries(${name} PUBLIC ${resolved})
  endforeach()
  if(qt STREQUAL "QT")
    target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    file(GLOB qrcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/resources/*.qrc")
    if(qrcs)
      qt_add_resources(${name} "${name}_resources" FILES ${qrcs})
    endif()
  else()
    add_dependencies(${name} qt_free_check)
  endif()
  set_target_properties(${name} PROPERTIES VANTREL_LAYER ON)
endfunction()

# The layers a link to <dep> stands for: dep itself, or, while dep has no code, its links.
function(_vantrel_resolve out dep)
  if(TARGET ${dep})
    set(${out} ${dep} PARENT_SCOPE)
    return()
  endif()
  get_property(dep_links GLOBAL PROPERTY VANTREL_LINKS_${dep})
  set(result "")
  foreach(d IN LISTS dep_links)
    _vantrel_resolve(r ${d})
    list(APPEND result ${r})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A Qt header included anywhere under a Qt-free folder fails the build.
add_custom_target(qt_free_check
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR}
          "-DFOLDERS=kernel\;graphics\;framework\;model\;format\;reports\;exchange\;appdata"
          -P ${CMAKE_SOURCE_DIR}/cmake/CheckNoQt.cmake
  COMMENT "Checking that the Qt-free layers include no Qt header")

# The Qt-free layers' link closure holds no Qt target.
function(vantrel_check_qt_free)
  foreach(name IN LISTS VANTREL_QT_FREE_LAYERS)
    if(TARGET ${name})
      get_target_property(libs ${name} LINK_LIBRARIES)
      foreach(l IN LISTS libs)
        if(l MATCHES "^Qt6?::")
          message(FATAL_ERROR "Qt-free layer ${name} links ${l}")
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()

# The Qt-free layers, for tests and tools that must not pull in Qt.
function(vantrel_is_qt_free out name)
  list(FIND VANTREL_QT_FREE_LAYERS ${name} at)
  if(at EQUAL -1)
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# Every layer that has a target, in the order of building: what the executable, the
# benchmarks and the fuzz targets link.
function(vantrel_existing_layers out)
  set(result "")
  foreach(layer IN LISTS VANTREL_LAYERS)
    if(TARGET ${layer})
      list(APPEND result ${layer})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
