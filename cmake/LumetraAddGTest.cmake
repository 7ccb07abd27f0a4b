# lumetra_add_gtest(<name> [TEST <test>] [SOURCES <file>...] [LIBRARIES <target>...])
#
# One GoogleTest program and its test, the same way for every such test: the program <name>_test,
# built from SOURCES (by default <name>_test.cpp alone) and linked with LIBRARIES and GoogleTest's
# main, runs as the test <name> (or <test>, where a folder prefixes its tests' names). The label
# comes from the test's folder (tests/CMakeLists.txt), so `ctest -L core` runs the core's tests.
# In a cross build ctest starts the program through the toolchain's emulator (wine).
function(lumetra_add_gtest name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST" "SOURCES;LIBRARIES")
    if(arg_UNPARSED_ARGUMENTS OR arg_KEYWORDS_MISSING_VALUES)
        message(FATAL_ERROR "lumetra_add_gtest(${name}): unexpected arguments "
            "${arg_UNPARSED_ARGUMENTS}${arg_KEYWORDS_MISSING_VALUES}")
    endif()
    if(NOT arg_TEST)
        set(arg_TEST ${name})
    endif()
    set(program ${name}_test)
    if(NOT arg_SOURCES)
        set(arg_SOURCES ${program}.cpp)
    endif()

    add_executable(${program} ${arg_SOURCES})
    target_link_libraries(${program} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
    add_test(NAME ${arg_TEST} COMMAND ${program})
endfunction()
