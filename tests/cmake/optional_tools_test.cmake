# Configures the project twice with GoogleTest, Google Benchmark and Qt Test made unavailable
# (CMAKE_DISABLE_FIND_PACKAGE_*, so any lookup of them fails the configure): once on its own
# with tests and benchmarks off, once added to another project with add_subdirectory and its
# defaults, whose program is then built and run against the core.
#   cmake -DSOURCE_DIR=... -DSUBPROJECT_DIR=... -DWORK_DIR=... -DCONFIG=... -DCXX_COMPILER=...
#         -DGENERATOR=... -DGUI=ON|OFF -P optional_tools_test.cmake
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake)

set(without_tools
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON)
set(common -G ${GENERATOR} -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DLUMETRA_BUILD_GUI=${GUI})
file(REMOVE_RECURSE ${WORK_DIR})

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/alone ${common} ${without_tools}
    -DLUMETRA_BUILD_TESTS=OFF -DLUMETRA_BUILD_BENCHMARKS=OFF)

run(${CMAKE_COMMAND} -S ${SUBPROJECT_DIR} -B ${WORK_DIR}/subproject ${common} ${without_tools}
    -DLUMETRA_SOURCE_DIR=${SOURCE_DIR})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/subproject --config ${CONFIG} --target subproject)
file(GLOB_RECURSE program ${WORK_DIR}/subproject/subproject${CMAKE_EXECUTABLE_SUFFIX})
run(${program})
if(NOT out STREQUAL "Venda de mercadoria adquirida ou recebida de terceiros\n")
    message(FATAL_ERROR "the subproject's program printed:\n${out}")
endif()

message(STATUS "configured alone and as a subproject without the test and benchmark tools")
