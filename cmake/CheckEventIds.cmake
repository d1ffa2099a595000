# Fails on a model event id written as a number (0x10FCC: family 1-7, a two-digit code)
# anywhere but the event header: listeners and tests name events by their classes' kID
# (model/GTEvents.h), so that a reader finds every listener of an event by its name.
#
#   cmake -DROOT=<source tree> -DFOLDERS=model,views,... -P CheckEventIds.cmake
#
# Every offending line is listed with its file, then the script fails.
cmake_minimum_required(VERSION 3.25)

set(EXEMPT "model/GTEvents.h")
string(REPLACE "," ";" FOLDERS "${FOLDERS}")

set(id_pattern "(^|[^0-9A-Za-z_])0[xX]10[1-7][0-9][0-9]([^0-9A-Za-z_]|$)")
set(bad "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(rel IN LISTS files)
    if(rel IN_LIST EXEMPT)
      continue()
    endif()
    file(STRINGS "${ROOT}/${rel}" lines REGEX "${id_pattern}")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      string(REPLACE ";" "," line "${line}")
      list(APPEND bad "${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "Event ids written as numbers; use the event's name from model/GTEvents.h:\n  ${text}")
endif()
