# The include check (cmake/CheckIncludes.cmake) over a small tree in the temporary folder:
# the sound tree passes, and each deliberate violation, added alone, fails naming its file.
#
#   cmake -DSCRIPT=<cmake/CheckIncludes.cmake> -P CheckIncludesTest.cmake
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/CheckScratchTree.cmake")
vantrel_scratch_tree(root include-check)

# Units as the build declares them: name, folder, Qt-free, folders it may include from.
# kernel <- model <- reports, exchange (siblings) ; views (Qt) links reports; the reports
# tests may use the model's fixtures.
set(units kernel model reports exchange views test_model test_reports)
set(kernel_folder kernel)
set(kernel_allow kernel)
set(kernel_qtfree ON)
set(model_folder model)
set(model_allow model kernel)
set(model_qtfree ON)
set(reports_folder reports)
set(reports_allow reports model kernel)
set(reports_qtfree ON)
set(exchange_folder exchange)
set(exchange_allow exchange model kernel)
set(exchange_qtfree ON)
set(views_folder views)
set(views_allow views reports model kernel)
set(views_qtfree OFF)
set(test_model_folder tests/model)
set(test_model_allow tests/model model kernel)
set(test_model_qtfree ON)
set(test_reports_folder tests/reports)
set(test_reports_allow tests/reports tests/model reports model kernel)
set(test_reports_qtfree ON)
set(owners kernel model reports exchange views tests/model tests/reports)

# The sound tree: what must pass (our own Q-named headers, the generated header, a header
# beside the file, a layer reached through another, Qt in the Qt-bound layer).
set(good_files
  "kernel/QNObject.h|#pragma once\n#include <vector>\n"
  "kernel/QNObject.cpp|#include \"QNObject.h\"\n#include \"kernel/QNObject.h\"\n#include \"QNVersion.h\"\n"
  "model/Task.h|#pragma once\n#include \"kernel/QNObject.h\"\n  #  include <string>\n"
  "model/Task.cpp|#include \"model/Task.h\"\n#include \"../kernel/QNObject.h\"\n"
  "reports/Report.h|#include \"model/Task.h\"\n#include \"kernel/QNObject.h\"\n"
  "exchange/Outline.h|#include \"model/Task.h\"\n"
  "views/View.cpp|#include \"reports/Report.h\"\n#include <QWidget>\n#include <QtCore/QString>\n#include <qglobal.h>\n"
  "views/print/Page.h|#pragma once\n#include \"views/View.h\"\n"
  "views/print/Page.cpp|#include \"views/print/Page.h\"\n#include \"reports/Report.h\"\n"
  "tests/model/TaskFixture.h|#include \"model/Task.h\"\n#include <gtest/gtest.h>\n"
  "tests/reports/ReportTest.cpp|#include \"tests/model/TaskFixture.h\"\n#include \"reports/Report.h\"\n")

# One violation per row: unit, file, text, what the message must name.
set(bad_cases
  "exchange|exchange/Bad.cpp|#include \"reports/Report.h\"\n|reports/"
  "model|model/Bad.cpp|#include \"views/View.h\"\n|views/"
  "model|model/Bad.cpp|#include \"../exchange/Outline.h\"\n|exchange/"
  "kernel|kernel/Bad.cpp|#include <QString>\n|<QString>"
  "kernel|kernel/Bad.cpp|#include <QtCore/QList>\n|<QtCore/QList>"
  "kernel|kernel/Bad.cpp|# include <qglobal.h>\n|<qglobal.h>"
  "reports|reports/Bad.cpp|#include \"QHash\"\n|\"QHash\""
  "test_model|tests/model/Bad.cpp|#include \"tests/reports/ReportTest.cpp\"\n|tests/reports/"
  "test_reports|tests/reports/Bad.cpp|#include <QObject>\n|<QObject>"
  "views|views/print/Bad.cpp|#include \"Page.h\"\n|from the root"
  "views|views/print/Bad.cpp|#include \"../View.h\"\n|from the root")

function(write_file rel text)
  string(REPLACE "\\n" "\n" text "${text}")
  file(WRITE "${root}/${rel}" "${text}")
endfunction()

function(write_views_header)
  file(WRITE "${root}/views/View.h" "#pragma once\n")
endfunction()

# Runs the check of one unit over its files of the sound tree plus extra; answers the
# result code and the message.
function(run_check unit extra result_out message_out)
  set(files "")
  foreach(entry IN LISTS good_files)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 rel)
    string(FIND "${rel}" "${${unit}_folder}/" at)
    if(at EQUAL 0)
      list(APPEND files "${root}/${rel}")
    endif()
  endforeach()
  if(extra)
    list(APPEND files "${root}/${extra}")
  endif()
  set(config "${root}/check-${unit}.cmake")
  file(WRITE "${config}"
    "set(ROOT [==[${root}]==])\n"
    "set(GENERATED [==[${root}/generated]==])\n"
    "set(OWNERS [==[${owners}]==])\n"
    "set(NAME [==[${unit}]==])\n"
    "set(FILES [==[${files}]==])\n"
    "set(ALLOW [==[${${unit}_allow}]==])\n"
    "set(QT_FREE ${${unit}_qtfree})\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DCONFIG=${config} -P "${SCRIPT}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_out} "${result}" PARENT_SCOPE)
  set(${message_out} "${out}${err}" PARENT_SCOPE)
endfunction()

foreach(entry IN LISTS good_files)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 rel)
  list(GET parts 1 text)
  write_file("${rel}" "${text}")
endforeach()
write_views_header()
file(WRITE "${root}/generated/QNVersion.h" "#pragma once\n")

set(failures "")
foreach(unit IN LISTS units)
  run_check(${unit} "" result message)
  if(NOT result EQUAL 0)
    list(APPEND failures "sound tree, ${unit}: failed\n${message}")
  endif()
endforeach()

foreach(entry IN LISTS bad_cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 unit)
  list(GET parts 1 rel)
  list(GET parts 2 text)
  list(GET parts 3 named)
  write_file("${rel}" "${text}")
  run_check(${unit} "${rel}" result message)
  file(REMOVE "${root}/${rel}")
  string(FIND "${message}" "${rel}: " at_file)
  string(FIND "${message}" "${named}" at_named)
  if(result EQUAL 0)
    list(APPEND failures "${rel} in ${unit} (${named}): passed")
  elseif(at_file EQUAL -1 OR at_named EQUAL -1)
    list(APPEND failures "${rel} in ${unit} (${named}): the message does not name it\n${message}")
  endif()
endforeach()

file(REMOVE_RECURSE "${root}")
if(failures)
  list(JOIN failures "\n" msg)
  message(FATAL_ERROR "${msg}")
endif()
