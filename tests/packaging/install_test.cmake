# Installs the build into a fresh prefix, then configures, builds and runs a separate consumer
# project against that prefix alone, and runs the installed cfop.
#   cmake -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=... -DCONFIG=... -DCXX_COMPILER=...
#         -DGENERATOR=... -DVERSION=... -P install_test.cmake
cmake_minimum_required(VERSION 3.21)

include(${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake)

function(expect_equal actual expected what)
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "${what}:\n--- expected\n${expected}\n--- actual\n${actual}")
    endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(consumer_build ${WORK_DIR}/consumer-build)
file(REMOVE_RECURSE ${WORK_DIR})

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})

file(GLOB_RECURSE config_files ${prefix}/*/LumetraCfopConfig.cmake)
list(LENGTH config_files count)
expect_equal("${count}" "1" "installed LumetraCfopConfig.cmake files")
# The headers under the project's name, the old paths as forwarders to them, and none of the
# core's private headers.
foreach(header lumetra/cfop/catalogue.h lumetra/cfop/edition.h lumetra/cfop/search.h
        lumetra/nfe/inputs.h lumetra/nfe/reader.h lumetra/nfe/rules.h
        lumetra-cfop/core/catalogue.h lumetra-cfop/core/search.h
        lumetra-cfop/nfe/reader.h lumetra-cfop/nfe/rules.h)
    if(NOT EXISTS ${prefix}/include/${header})
        message(FATAL_ERROR "header not installed: include/${header}")
    endif()
endforeach()
file(READ ${prefix}/include/lumetra-cfop/core/edition.h forwarder)
if(NOT forwarder MATCHES "Deprecated.*#include \"lumetra/cfop/edition\.h\"")
    message(FATAL_ERROR "include/lumetra-cfop/core/edition.h is no forwarder:\n${forwarder}")
endif()
file(GLOB_RECURSE private_headers ${prefix}/include/*edition_rules.h ${prefix}/include/*edition_tree.h)
if(private_headers)
    message(FATAL_ERROR "private headers installed: ${private_headers}")
endif()

set(cfop ${prefix}/bin/cfop${CMAKE_EXECUTABLE_SUFFIX})
run(${cfop} --edition window 5.102)
expect_equal("${out}" "5102\tVenda de mercadoria adquirida ou recebida de terceiros\n"
             "installed cfop 5.102")

# A consumer that has not moved to the new paths yet still builds.
set(old_paths ${WORK_DIR}/old_paths.cpp)
file(WRITE ${old_paths} "#include \"core/edition.h\"
#include \"nfe/rules.h\"

int main()
{
    return cfop::ParseCode(\"5.102\") == 5102 && !cfop::nfe::Rules().empty() ? 0 : 1;
}
")

# Only the prefix may satisfy find_package: no package registry, no system folders.
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${consumer_build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_PREFIX_PATH=${prefix} -DLUMETRA_EXPECTED_VERSION=${VERSION}
    -DLUMETRA_OLD_PATHS_SOURCE=${old_paths}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
    -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF)
get_filename_component(config_dir ${config_files} DIRECTORY)
string(FIND "${out}" "LumetraCfop ${VERSION} found in ${config_dir}" found)
if(found EQUAL -1)
    message(FATAL_ERROR "the consumer did not find the package in ${config_dir}:\n${out}")
endif()

run(${CMAKE_COMMAND} --build ${consumer_build} --config ${CONFIG})

file(GLOB_RECURSE old_paths_exe ${consumer_build}/old_paths${CMAKE_EXECUTABLE_SUFFIX})
run(${old_paths_exe})

file(GLOB_RECURSE consumer_exe ${consumer_build}/consumer${CMAKE_EXECUTABLE_SUFFIX})
run(${consumer_exe})
expect_equal("${out}" "Venda de mercadoria adquirida ou recebida de terceiros
CFOP Invalida!
error: \"x\" is an invalid float
546 entries, 594 tree nodes, 1101: Compra para industrialização
5202 devolucao: 1, 52 rules, 518
" "consumer output")

# A folder of notes checked through cfopnfe alone: a rejected note, one that passes in a
# subfolder, a malformed file, and a file that is no .xml and is not read.
set(notes ${WORK_DIR}/notas)
set(note_head "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\"><ide>")
string(APPEND note_head "<tpNF>1</tpNF></ide><det nItem=\"1\"><prod><CFOP>")
set(note_tail "</CFOP></prod></det></infNFe></NFe>")
file(WRITE ${notes}/a.xml "${note_head}1102${note_tail}")
file(WRITE ${notes}/b/c.xml "${note_head}5102${note_tail}")
file(WRITE ${notes}/quebrada.xml "<NFe></nfe>")
file(WRITE ${notes}/leia-me.txt "not a note")
file(GLOB_RECURSE check_folder_exe ${consumer_build}/check_folder${CMAKE_EXECUTABLE_SUFFIX})
run(${check_folder_exe} ${notes})
expect_equal("${out}" "a.xml: I08-10 518
b/c.xml: passed
quebrada.xml: malformed: malformed XML at line 1, column 8: Start-end tags mismatch
2 checked, 1 rejected, 1 not read
" "check_folder output")

message(STATUS "installed, found, built and ran the consumer")
