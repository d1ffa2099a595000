# The event id check (cmake/CheckEventIds.cmake): over a small tree in the temporary folder
# it passes other hex numbers and the event header and fails on an id, naming the file; then
# it holds over the source tree itself.
#
#   cmake -DSCRIPT=<cmake/CheckEventIds.cmake> -DSOURCE=<source tree> -DFOLDERS=model,views,... -P CheckEventIdsTest.cmake
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/CheckScratchTree.cmake")
vantrel_scratch_tree(root event-id-check)

function(run_check out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DFOLDERS=model,views -P ${SCRIPT}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out}_rc ${rc} PARENT_SCOPE)
  set(${out}_text "${text}" PARENT_SCOPE)
endfunction()

file(WRITE "${root}/model/GTEvents.h" "GT_EVENT_PLAIN(CGTEventTaskAdd, CGTEventTask, 0x10401)\n")
file(WRITE "${root}/views/Good.cpp"
     "int a = CGTEventTaskAdd::kID;\nint flags = 0x10000;\nint colour = 0x10203040;\nint b = 0x104011;\nint c = x0x10401;\n")
run_check(good)
if(NOT good_rc EQUAL 0)
  message(FATAL_ERROR "A sound tree was refused:\n${good_text}")
endif()

foreach(literal 0x10401 0X10710 "{0x10101,")
  file(WRITE "${root}/views/Bad.cpp" "int ids[] = ${literal} 2};\n")
  run_check(bad)
  if(bad_rc EQUAL 0 OR NOT bad_text MATCHES "views/Bad.cpp")
    message(FATAL_ERROR "'${literal}' was not refused by name:\n${bad_text}")
  endif()
endforeach()
file(REMOVE_RECURSE "${root}")

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${SOURCE} -DFOLDERS=${FOLDERS} -P ${SCRIPT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${text}")
endif()
