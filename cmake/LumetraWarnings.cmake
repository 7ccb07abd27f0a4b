# The warnings this project's own code is built with, and LUMETRA_WERROR to make them errors.
#
#   lumetra_strict_warnings(<target>...)   the strict set on the targets' own source files
#   lumetra_strict_warnings_below(<dir>)   the same on every target defined in <dir> and below
#
# Two sets. LUMETRA_WARNING_OPTIONS (-Wall -Wextra -Wpedantic) goes on every target of this
# project's folders, what moc, uic and rcc generate for them included. The strict set (conversions,
# shadowing, old-style casts; with LUMETRA_WERROR, warnings as errors) goes only on the source files
# of this repository that a target lists: code generated at build time (moc's, rcc's, the embedded
# data's initialisers are included by our sources and so are ours) and the headers uic writes are
# left to their generator, and pugixml, Qt and GoogleTest come in as imported targets whose headers
# are system headers, where the compiler does not warn.
#
# Warnings as errors are for this project's own builds (the presets and scripts turn them on): a
# project that adds ours, or a newer compiler with new warnings, should not fail to build on them.
option(LUMETRA_WERROR "Treat the compiler's warnings in this project's code as errors" OFF)

if(MSVC)
    set(LUMETRA_WARNING_OPTIONS /W4)
    set(LUMETRA_STRICT_WARNING_OPTIONS $<$<BOOL:${LUMETRA_WERROR}>:/WX>)
else()
    # GCC 12 at -O3 sees a std::string copy inlined from libstdc++ as an overlapping memcpy of
    # 2^63 bytes (GCC bug 105651, fixed in 13): -Wrestrict is off for it, for it finds nothing
    # in our code that the other compilers would not.
    set(LUMETRA_WARNING_OPTIONS -Wall -Wextra -Wpedantic
        $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
    set(LUMETRA_STRICT_WARNING_OPTIONS
        -Wconversion -Wsign-conversion -Wshadow $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>
        $<$<BOOL:${LUMETRA_WERROR}>:-Werror>
        # GCC 12 at -O3 (the Windows build) also finds an optional string of a test's inputs
        # "maybe uninitialized" inside libstdc++'s destructor: a warning still, not an error.
        $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-error=maybe-uninitialized>)
endif()

get_filename_component(LUMETRA_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

function(lumetra_strict_warnings)
    foreach(target IN LISTS ARGN)
        get_target_property(type ${target} TYPE)
        get_target_property(imported ${target} IMPORTED)
        if(imported OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(dir ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        foreach(source IN LISTS sources)
            if(source MATCHES "^\\$<")
                continue()
            endif()
            # Only what the C and C++ compilers build: a Windows resource script goes to windres,
            # which takes none of these options.
            if(NOT source MATCHES "\\.(c|cc|cpp|cxx)$")
                continue()
            endif()
            get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
            cmake_path(IS_PREFIX LUMETRA_SOURCE_ROOT "${path}" NORMALIZE ours)
            get_source_file_property(generated "${path}" DIRECTORY "${dir}" GENERATED)
            get_source_file_property(done "${path}" DIRECTORY "${dir}" LUMETRA_STRICT_WARNINGS)
            if(NOT ours OR generated OR done)
                continue()
            endif()
            set_property(SOURCE "${path}" DIRECTORY "${dir}"
                APPEND PROPERTY COMPILE_OPTIONS ${LUMETRA_STRICT_WARNING_OPTIONS})
            set_property(SOURCE "${path}" DIRECTORY "${dir}" PROPERTY LUMETRA_STRICT_WARNINGS ON)
        endforeach()
        # The headers uic generates are included by our sources; as system headers they are
        # uic's business, not ours.
        get_target_property(autouic ${target} AUTOUIC)
        if(autouic)
            get_target_property(binary_dir ${target} BINARY_DIR)
            target_include_directories(${target} SYSTEM PRIVATE
                "${binary_dir}/${target}_autogen/include")
        endif()
    endforeach()
endfunction()

function(lumetra_strict_warnings_below dir)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    lumetra_strict_warnings(${targets})
    get_property(subdirectories DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        lumetra_strict_warnings_below("${subdirectory}")
    endforeach()
endfunction()
