# Turns the catalogue's data file (one entry a line: four-digit code, a tab, the lookup text) into
# C++ initialisers, so that the program carries its catalogue and opens no file at run time.
#
#   cmake -DINPUT=data/cfop.tsv -DOUTPUT=cfop_entries.inc -P EmbedCatalogue.cmake
#
# Each line becomes `{1101, R"cfop(text)cfop"},`. Any line that does not fit that shape stops the
# build here, with its line number, rather than turning into a puzzling compiler error later; the
# catalogue's own rules (order, counts, characters) are checked by the compiler in catalogue.cpp.

cmake_policy(VERSION 3.21)

foreach(required INPUT OUTPUT)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "EmbedCatalogue: -D${required}=... is missing")
    endif()
endforeach()

# Control bytes are looked for in the file's bytes: file(READ) would stop at a NUL and drop the
# carriage return of a Windows line break. Tab and line feed are the only ones with a role.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "(..)" "\\1 " hex "${hex}")
if(hex MATCHES "(^| )(0[0-8b-f]|1[0-9a-f]|7f) ")
    set(byte "${CMAKE_MATCH_2}")
    string(FIND "${hex}" "${CMAKE_MATCH_0}" at)
    string(SUBSTRING "${hex}" 0 ${at} before)
    string(REGEX MATCHALL "0a " breaks "${before}")
    list(LENGTH breaks number)
    math(EXPR number "${number} + 1")
    message(FATAL_ERROR "${INPUT}:${number}: control character 0x${byte}")
endif()

file(READ "${INPUT}" content)

# These characters would change how CMake splits the file into lines; none belongs in a lookup text.
foreach(forbidden ";" "[" "]" "\\")
    string(FIND "${content}" "${forbidden}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "${INPUT}: contains the character '${forbidden}'")
    endif()
endforeach()

if(NOT content MATCHES "\n$")
    message(FATAL_ERROR "${INPUT}: is empty or does not end with a line break")
endif()
string(REGEX REPLACE "\n$" "" content "${content}")
string(REPLACE "\n" ";" lines "${content}")

set(entries "")
set(number 0)
foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^([1-9][0-9][0-9][0-9])\t([^\t]+)$")
        message(FATAL_ERROR "${INPUT}:${number}: expected a four-digit code, a tab and a text: '${line}'")
    endif()
    set(code "${CMAKE_MATCH_1}")
    set(text "${CMAKE_MATCH_2}")
    string(FIND "${text}" ")cfop\"" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "${INPUT}:${number}: the text contains the literal's delimiter )cfop\"")
    endif()
    string(APPEND entries "    {${code}, R\"cfop(${text})cfop\"},\n")
endforeach()

file(WRITE "${OUTPUT}" "// Generated from cfop.tsv by EmbedCatalogue.cmake: edit the data file, not this.\n${entries}")
