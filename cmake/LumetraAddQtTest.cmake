# lumetra_add_qt_test(<name> [SOURCES <file>...] [LIBRARIES <target>...])
#
# One Qt Test program and its test, the same way for every such test: the program tst_<name>,
# built from tst_<name>.cpp and any further SOURCES and linked with LIBRARIES and Qt Test, runs
# as the test <name> on the offscreen platform (the end-to-end tests are the ones that need a
# display). A connection that Qt could not make fails the test: uic and string-based connections
# only warn about it at run time.
# A static Qt links in only its default platform plugin (on Windows the windows one), while the
# tests run on the offscreen one: lumetra_use_offscreen_platform(<target>) links that in too. With
# a shared Qt it does nothing, since plugins are loaded at run time.
function(lumetra_use_offscreen_platform target)
    if(TARGET Qt6::QOffscreenIntegrationPlugin)
        qt_import_plugins(${target} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    endif()
endfunction()

function(lumetra_add_qt_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
    if(arg_UNPARSED_ARGUMENTS OR arg_KEYWORDS_MISSING_VALUES)
        message(FATAL_ERROR "lumetra_add_qt_test(${name}): unexpected arguments "
            "${arg_UNPARSED_ARGUMENTS}${arg_KEYWORDS_MISSING_VALUES}")
    endif()

    set(program tst_${name})
    qt_add_executable(${program} ${program}.cpp ${arg_SOURCES})
    target_link_libraries(${program} PRIVATE ${arg_LIBRARIES} Qt6::Test)
    lumetra_use_offscreen_platform(${program})
    add_test(NAME ${name} COMMAND ${program})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        FAIL_REGULAR_EXPRESSION "No such slot|No such signal|QObject::connect")
endfunction()
