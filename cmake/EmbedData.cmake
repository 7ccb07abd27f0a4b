# Turns one of the data files (a catalogue edition, the NF-e table of CFOPs or its rules) into C++
# initialisers, so that the programs carry their data and open no file at run time. Run by
# lumetra_embed_data() (cmake/LumetraEmbedData.cmake).
#
#   cmake -DINPUT=data/cfop.tsv -DOUTPUT=cfop_entries.inc [-DFORMAT=entries] -P EmbedData.cmake
#
# FORMAT names the file's columns (see data/README.md) and what each line becomes:
#   entries   CODE TEXT                           {1101, R"cfop(text)cfop"},
#   wordings  CODE TEXT VALID_FROM VALID_TO ACT   {1101, R"cfop(text)cfop", Day(2024, 6, 1), std::nullopt, R"cfop(act)cfop"},
#   headings  CODE TITLE                          {1100, R"cfop(title)cfop"},
#   notes     KIND CODE VALID_FROM NOTE           {NoteKind::group, 1100, Day(2024, 6, 1), R"cfop(...)cfop"},
#   nfe-table CODE and nine indicators, VALID_FROM VALID_TO
#             {1101, 1, 0, 0, 0, 0, 0, 0, 0, 0, Day(2006, 1, 1), std::nullopt},
#   nfe-rules RULE CSTAT APPLICATION ITEM MODELS VALID_FROM VALID_TO MESSAGE SOURCE
#             {"I08-10", 518, Application::optional, false, Models::nfe, std::nullopt, Day(2026, 9, 16),
#              R"cfop(message)cfop", R"cfop(source)cfop"},
# In a note, the two characters \n are a paragraph break; it becomes a real one. Any line that
# does not fit its shape stops the build here, with its line number, rather than turning into a
# puzzling compiler error later; the catalogue's own rules (order, counts, characters) are checked
# by the compiler in the edition's source file.

cmake_policy(VERSION 3.21)

foreach(required INPUT OUTPUT)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "EmbedData: -D${required}=... is missing")
    endif()
endforeach()
if(NOT DEFINED FORMAT)
    set(FORMAT entries)
endif()

set(code "([1-9][0-9][0-9][0-9])")
set(text "([^\t]+)")
set(date "([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])")
if(FORMAT STREQUAL "entries")
    set(shape "^${code}\t${text}$")
    set(what "a four-digit code, a tab and a text")
elseif(FORMAT STREQUAL "wordings")
    set(shape "^${code}\t${text}\t${date}\t([0-9-]*)\t${text}$")
    set(what "a code, a text, a first day, an optional last day and an act, tab-separated")
elseif(FORMAT STREQUAL "headings")
    set(shape "^${code}\t${text}$")
    set(what "a four-digit code, a tab and a title")
elseif(FORMAT STREQUAL "notes")
    set(shape "^(group|code)\t${code}\t${date}\t${text}$")
    set(what "group or code, a code, a first day and a note, tab-separated")
elseif(FORMAT STREQUAL "nfe-table")
    # CMake keeps nine groups at most: the ten indicators are matched as one.
    set(flag "[01]\t")
    set(shape "^${code}\t(${flag}${flag}${flag}${flag}${flag}${flag}${flag}[012]\t[01])\t${date}\t([0-9-]*)$")
    set(what "a code, eight indicators 0 or 1, indComb 0 to 2, indExcIBSCBS, a first and an optional last day")
elseif(FORMAT STREQUAL "nfe-rules")
    # Nine groups, CMake's most: the dates are checked again by day() below.
    set(shape "^([A-Z][A-Za-z0-9]*-[0-9]+)\t([1-9][0-9][0-9][0-9]?)\t(mandatory|optional)\t(yes|no)\t(55|65|55 65)\t([0-9-]*)\t([0-9-]*)\t${text}\t${text}$")
    set(what "a rule id, a cStat, mandatory or optional, yes or no, the models, an optional first and last day, a message and a source")
else()
    message(FATAL_ERROR "EmbedData: unknown FORMAT '${FORMAT}'")
endif()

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

# Brackets would change how CMake splits the file into lines; a backslash has no place in a text
# but in a note's paragraph break. Semicolons, which notes use, are hidden from the split behind
# a control character, which the check above has ruled out of the file.
foreach(forbidden "[" "]")
    string(FIND "${content}" "${forbidden}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "${INPUT}: contains the character '${forbidden}'")
    endif()
endforeach()
string(REPLACE "\\n" "" without_breaks "${content}")
string(FIND "${without_breaks}" "\\" at)
if(NOT at EQUAL -1 OR (NOT FORMAT STREQUAL "notes" AND NOT without_breaks STREQUAL content))
    message(FATAL_ERROR "${INPUT}: contains a backslash that is no paragraph break of a note")
endif()
string(ASCII 1 semicolon_mark)
string(REPLACE ";" "${semicolon_mark}" content "${content}")

if(NOT content MATCHES "\n$")
    message(FATAL_ERROR "${INPUT}: is empty or does not end with a line break")
endif()
string(REGEX REPLACE "\n$" "" content "${content}")
string(REPLACE "\n" ";" lines "${content}")

# A literal of its own for every text and paragraph: MSVC takes at most 16380 bytes in one.
function(literal out value)
    string(FIND "${value}" ")cfop\"" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "${INPUT}:${number}: the text contains the literal's delimiter )cfop\"")
    endif()
    string(REPLACE "${semicolon_mark}" ";" value "${value}")
    string(REPLACE "\\n" ")cfop\" \"\\n\" R\"cfop(" value "${value}")
    string(LENGTH "${value}" length)
    if(length GREATER 16000)
        message(FATAL_ERROR "${INPUT}:${number}: a text or paragraph longer than 16000 bytes")
    endif()
    set(${out} "R\"cfop(${value})cfop\"" PARENT_SCOPE)
endfunction()

function(day out text)
    if(NOT text MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "${INPUT}:${number}: expected a date as YYYY-MM-DD: '${text}'")
    endif()
    math(EXPR month "${CMAKE_MATCH_2}")
    math(EXPR day "${CMAKE_MATCH_3}")
    set(${out} "Day(${CMAKE_MATCH_1}, ${month}, ${day})" PARENT_SCOPE)
endfunction()

set(entries "")
set(number 0)
foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "${shape}")
        string(REPLACE "${semicolon_mark}" ";" line "${line}")
        message(FATAL_ERROR "${INPUT}:${number}: expected ${what}: '${line}'")
    endif()
    if(FORMAT STREQUAL "entries" OR FORMAT STREQUAL "headings")
        literal(text "${CMAKE_MATCH_2}")
        string(APPEND entries "    {${CMAKE_MATCH_1}, ${text}},\n")
    elseif(FORMAT STREQUAL "wordings")
        set(code "${CMAKE_MATCH_1}")
        literal(text "${CMAKE_MATCH_2}")
        set(last "${CMAKE_MATCH_4}")
        literal(act "${CMAKE_MATCH_5}")
        day(from "${CMAKE_MATCH_3}")
        set(to "std::nullopt")
        if(NOT last STREQUAL "")
            day(to "${last}")
        endif()
        string(APPEND entries "    {${code}, ${text}, ${from}, ${to}, ${act}},\n")
    elseif(FORMAT STREQUAL "nfe-table")
        string(REPLACE "\t" ", " flags "${CMAKE_MATCH_2}")
        set(fields "${CMAKE_MATCH_1}, ${flags}")
        set(last "${CMAKE_MATCH_4}")
        day(from "${CMAKE_MATCH_3}")
        set(to "std::nullopt")
        if(NOT last STREQUAL "")
            day(to "${last}")
        endif()
        string(APPEND entries "    {${fields}, ${from}, ${to}},\n")
    elseif(FORMAT STREQUAL "nfe-rules")
        set(rule "${CMAKE_MATCH_1}")
        set(cstat "${CMAKE_MATCH_2}")
        set(application "${CMAKE_MATCH_3}")
        set(item false)
        if(CMAKE_MATCH_4 STREQUAL "yes")
            set(item true)
        endif()
        set(models "${CMAKE_MATCH_5}")
        set(first "${CMAKE_MATCH_6}")
        set(last "${CMAKE_MATCH_7}")
        literal(message "${CMAKE_MATCH_8}")
        literal(source "${CMAKE_MATCH_9}")
        if(models STREQUAL "55")
            set(models "Models::nfe")
        elseif(models STREQUAL "65")
            set(models "Models::nfce")
        else()
            set(models "Models::both")
        endif()
        set(from "std::nullopt")
        if(NOT first STREQUAL "")
            day(from "${first}")
        endif()
        set(to "std::nullopt")
        if(NOT last STREQUAL "")
            day(to "${last}")
        endif()
        string(APPEND entries "    {\"${rule}\", ${cstat}, Application::${application}, ${item}, ${models}, ${from}, ${to}, ${message}, ${source}},\n")
    else()
        set(kind "${CMAKE_MATCH_1}")
        set(code "${CMAKE_MATCH_2}")
        literal(note "${CMAKE_MATCH_4}")
        day(from "${CMAKE_MATCH_3}")
        string(APPEND entries "    {NoteKind::${kind}, ${code}, ${from}, ${note}},\n")
    endif()
endforeach()

get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}" "// Generated from ${source} by EmbedData.cmake: edit the data file, not this.\n${entries}")
