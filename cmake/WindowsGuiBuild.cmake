# What the Windows build with the window adds to the project; scripts/build-windows-gui includes
# it after project() (CMAKE_PROJECT_INCLUDE).
#
# A static Qt links into each program only its default plugins, on Windows the windows platform
# plugin, while the Qt tests run with the offscreen platform as they do on Linux. An inherited
# default for the property that qt_import_plugins(INCLUDE) sets gives every program but the
# desktop program the offscreen plugin as well, so the test folders need nothing Windows-specific.
define_property(TARGET PROPERTY QT_PLUGINS INHERITED)
define_property(DIRECTORY PROPERTY QT_PLUGINS INHERITED)
set_property(DIRECTORY PROPERTY QT_PLUGINS
    "$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,lumetra-cfop>>:Qt6::QOffscreenIntegrationPlugin>")

# The cfop command's test starts the command through POSIX spawn and is not built here;
# scripts/build-windows covers cfop.exe.
cmake_language(DEFER CALL set_property TARGET cli_test PROPERTY EXCLUDE_FROM_ALL TRUE)
