# Compiles a Windows resource script with GNU windres into the COFF object a MinGW build links,
# lists the object back as a resource script, and checks that it holds what the executable
# needs: the icon group MAINICON with its 16, 32 and 48 pixel 32-bit images, the application
# manifest (type 24, id 1) and the version information.
#
#   cmake -DWINDRES=<windres> -DPREPROCESSOR=<C compiler> -DRC_FILE=<.rc> -DOUTPUT_DIR=<dir>
#         -DVERSION=<project version> -DINCLUDE_DIR=<folder of lumetra_version.h>
#         [-DMANIFEST_FILE=<file the compiled manifest must equal>] -P check_windows_resources.cmake

foreach(variable WINDRES PREPROCESSOR RC_FILE OUTPUT_DIR VERSION INCLUDE_DIR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()
if(NOT WINDRES)
    message(FATAL_ERROR "windres not found: install binutils-mingw-w64-i686")
endif()

get_filename_component(rc_dir "${RC_FILE}" DIRECTORY)
get_filename_component(rc_name "${RC_FILE}" NAME_WE)
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
set(object "${OUTPUT_DIR}/${rc_name}.o")
set(listing "${OUTPUT_DIR}/${rc_name}.listing.rc")
file(REMOVE "${object}" "${listing}")

# windres looks for <target>-gcc as its preprocessor; a cross compiler is not needed for a
# resource script, the host's C preprocessor does the same work.
execute_process(
    COMMAND "${WINDRES}"
        "--preprocessor=${PREPROCESSOR}" --preprocessor-arg=-E --preprocessor-arg=-xc
        --preprocessor-arg=-DRC_INVOKED
        -I "${rc_dir}" -I "${INCLUDE_DIR}" -J rc -i "${RC_FILE}" -O coff -o "${object}"
    WORKING_DIRECTORY "${rc_dir}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "windres could not compile ${RC_FILE}:\n${output}")
endif()

execute_process(
    COMMAND "${WINDRES}" -J coff -i "${object}" -O rc -o "${listing}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "windres could not read back ${object}:\n${output}")
endif()
file(READ "${listing}" text)

set(failures "")
function(expect pattern what)
    if(NOT text MATCHES "${pattern}")
        set(failures "${failures}\n  ${what}" PARENT_SCOPE)
    endif()
endfunction()

# The icon group lists its images as "width height colours pad", planes, bit count, bytes, id.
if(NOT text MATCHES "\n\"MAINICON\" 14 /\\* RT_GROUP_ICON \\*/[^\n]*\nBEGIN\n([^\n]*\n)")
    string(APPEND failures "\n  no icon group MAINICON")
else()
    string(REGEX MATCH "\"MAINICON\" 14 [^\n]*\nBEGIN\n(.*)" group "${text}")
    string(FIND "${group}" "\nEND" group_end)
    string(SUBSTRING "${group}" 0 ${group_end} group)
    if(NOT group MATCHES "0, 1, 3,")
        string(APPEND failures "\n  MAINICON does not hold exactly three images")
    endif()
    foreach(size_octal 020 040 060)
        if(NOT group MATCHES "\"\\\\${size_octal}\\\\${size_octal}\\\\000\\\\000\", 1, 32,")
            string(APPEND failures
                "\n  MAINICON has no 32-bit image of (octal) ${size_octal} pixels square")
        endif()
    endforeach()
endif()

expect("\n1 VERSIONINFO\n" "no version information (VERSIONINFO, id 1)")
# The numeric versions are the project version's numbers ("2.01" is 2, 1, 0, 0).
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)$" numbers "${VERSION}")
math(EXPR major "${CMAKE_MATCH_1}")
math(EXPR minor "${CMAKE_MATCH_2}")
expect("\n FILEVERSION ${major}, ${minor}, 0, 0\n" "file version is not ${major}.${minor}.0.0")
expect("\n PRODUCTVERSION ${major}, ${minor}, 0, 0\n" "product version is not ${major}.${minor}.0.0")
expect("\n FILETYPE 0x1\n" "file type is not an application (VFT_APP)")
expect("VALUE \"ProductName\", \"Lumetra CFOP\"\n" "product name is not \"Lumetra CFOP\"")
expect("VALUE \"FileVersion\", \"${VERSION}\"\n" "file version string is not \"${VERSION}\"")
expect("VALUE \"ProductVersion\", \"${VERSION}\"\n" "product version string is not \"${VERSION}\"")

# The manifest comes back as one quoted string per line, with "" for a quote.
string(FIND "${text}" "\n1 24 /* RT_MANIFEST */" manifest_at)
if(manifest_at EQUAL -1)
    string(APPEND failures "\n  no application manifest (type 24, id 1)")
    set(manifest "")
else()
    string(SUBSTRING "${text}" ${manifest_at} -1 manifest_block)
    string(FIND "${manifest_block}" "\nEND" manifest_end)
    string(SUBSTRING "${manifest_block}" 0 ${manifest_end} manifest_block)
    string(REGEX MATCHALL "\n  \"[^\n]*\"" manifest_lines "${manifest_block}")
    set(manifest "")
    foreach(line IN LISTS manifest_lines)
        string(REGEX REPLACE "^\n  \"(.*)\"$" "\\1" line "${line}")
        string(REPLACE "\"\"" "\"" line "${line}")
        string(REPLACE "\\n" "\n" line "${line}")
        string(REPLACE "\\t" "\t" line "${line}")
        string(APPEND manifest "${line}")
    endforeach()
    if(DEFINED MANIFEST_FILE)
        file(READ "${MANIFEST_FILE}" expected_manifest)
        if(NOT manifest STREQUAL expected_manifest)
            string(APPEND failures "\n  the compiled manifest differs from ${MANIFEST_FILE}")
        endif()
    endif()
endif()

string(REGEX MATCHALL "<assemblyIdentity[^>]*>" identities "${manifest}")
set(own_identity "")
set(controls_identity "")
foreach(identity IN LISTS identities)
    if(identity MATCHES "name=\"Microsoft\\.Windows\\.Common-Controls\"")
        set(controls_identity "${identity}")
    elseif(own_identity STREQUAL "")
        set(own_identity "${identity}")
    endif()
endforeach()

function(expect_attributes element what)
    foreach(attribute IN LISTS ARGN)
        if(NOT element MATCHES "[ \n]${attribute}[ \n/>]")
            string(APPEND failures "\n  ${what} lacks ${attribute}")
        endif()
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

if(manifest_at GREATER -1)
    if(NOT manifest MATCHES "<dependentAssembly>[ \n]*<assemblyIdentity[^>]*name=\"Microsoft\\.Windows\\.Common-Controls\"")
        string(APPEND failures "\n  the manifest has no dependency on Microsoft.Windows.Common-Controls")
    endif()
    expect_attributes("${controls_identity}" "the common controls dependency"
        "type=\"win32\"" "version=\"6\\.0\\.0\\.0\"" "processorArchitecture=\"\\*\""
        "publicKeyToken=\"6595b64144ccf1df\"" "language=\"\\*\"")
    expect_attributes("${own_identity}" "the program's own assembly identity"
        "type=\"win32\"" "version=\"1\\.0\\.0\\.0\"" "processorArchitecture=\"\\*\""
        "name=\"[^\"]+\"")
    if(NOT manifest MATCHES "<requestedExecutionLevel[^>]*>")
        string(APPEND failures "\n  the manifest requests no execution level")
    else()
        string(REGEX MATCH "<requestedExecutionLevel[^>]*>" level "${manifest}")
        expect_attributes("${level}" "the execution level" "level=\"asInvoker\"" "uiAccess=\"false\"")
    endif()
    if(NOT manifest MATCHES "<description>[^<]+</description>")
        string(APPEND failures "\n  the manifest has no description")
    endif()
endif()

if(failures)
    message(FATAL_ERROR "${RC_FILE} compiles, but its resources are wrong:${failures}")
endif()
message(STATUS "${RC_FILE}: MAINICON (16, 32, 48 pixels, 32-bit), manifest and version information present")
