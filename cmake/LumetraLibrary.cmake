# lumetra_library_headers(<target> NAMESPACE <ns> OLD_FOLDER <folder> HEADERS <name>...)
#
# The public headers of one of the libraries, and how the library is installed. Each header lives
# at include/lumetra/<ns>/<name> beside the target's CMakeLists.txt and is included as
# <lumetra/<ns>/<name>>, in this project and by other programs alike; <name> itself, at the old
# place, is a deprecated forwarding header that keeps "<folder>/<name>" working for one release.
# The include folder is installed as it is (include/lumetra/<ns>/), the forwarders to
# include/lumetra-cfop/<folder>/, and both folders go on the installed target's include path.
# Headers not listed are private to the library and not installed.
#
# The static library is built position-independent, so that it can also go into a shared library;
# packaging/ installs the exported CMake package.
function(lumetra_library_headers target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAMESPACE;OLD_FOLDER" "HEADERS")
    if(arg_UNPARSED_ARGUMENTS OR NOT arg_NAMESPACE OR NOT arg_OLD_FOLDER OR NOT arg_HEADERS)
        message(FATAL_ERROR "lumetra_library_headers(${target} NAMESPACE <ns> OLD_FOLDER <folder> "
            "HEADERS <name>...): ${ARGN}")
    endif()
    set(include_dir "${CMAKE_CURRENT_SOURCE_DIR}/include")
    list(TRANSFORM arg_HEADERS PREPEND "${include_dir}/lumetra/${arg_NAMESPACE}/"
        OUTPUT_VARIABLE headers)
    target_sources(${target} PRIVATE ${headers} ${arg_HEADERS})
    # The project's own code also reaches the private headers and the old paths through src/.
    target_include_directories(${target} PUBLIC
        $<BUILD_INTERFACE:${include_dir}>
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    install(TARGETS ${target} EXPORT LumetraCfopTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${CMAKE_INSTALL_INCLUDEDIR}/lumetra-cfop)
    install(FILES ${headers}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lumetra/${arg_NAMESPACE} COMPONENT Development)
    install(FILES ${arg_HEADERS}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lumetra-cfop/${arg_OLD_FOLDER}
        COMPONENT Development)
endfunction()
