# Builds the Debian packages with CPack and opens them: each file in its place with its mode,
# the dependencies computed from the binaries, and the unpacked tree working and valid, its
# manual pages included. The packages stay in WORK_DIR for the lintian test.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DCONFIG=... -DCPACK=... -DDPKG_DEB=... -DREADELF=...
#         -DDESKTOP_FILE_VALIDATE=... -DAPPSTREAMCLI=... -DMAN=... -DVERSION=...
#         -P package_test.cmake
cmake_minimum_required(VERSION 3.21)

set(app_id br.com.lumetra.Cfop)
set(notes_id br.com.lumetra.Notas)
set(icon_sizes 16 24 32 48 64 128 256)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "failed (${status}): ${command}\n${out}${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

function(fail message)
    message(FATAL_ERROR "${message}")
endfunction()

# The single package file matching `pattern`.
function(find_package_file variable pattern)
    file(GLOB found ${WORK_DIR}/${pattern})
    list(LENGTH found count)
    if(NOT count EQUAL 1)
        fail("expected one package ${pattern}, found: ${found}")
    endif()
    set(${variable} ${found} PARENT_SCOPE)
endfunction()

# "mode path" for each entry of the package, from dpkg-deb -c; every entry owned by root.
function(list_contents variable deb)
    run(${DPKG_DEB} -c ${deb})
    string(REPLACE "\n" ";" lines "${out}")
    set(entries)
    foreach(line IN LISTS lines)
        if(line STREQUAL "")
            continue()
        endif()
        if(NOT line MATCHES "^([-dlrwxs]+) root/root +[0-9]+ [0-9-]+ [0-9:]+ (\\./.*)$")
            fail("unexpected entry in ${deb}: ${line}")
        endif()
        list(APPEND entries "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    endforeach()
    set(${variable} "${entries}" PARENT_SCOPE)
endfunction()

function(expect_entry entries entry deb)
    if(NOT "${entry}" IN_LIST entries)
        fail("${deb} lacks \"${entry}\"; it holds:\n${entries}")
    endif()
endfunction()

function(expect_no_entry_matching entries regex deb)
    foreach(entry IN LISTS entries)
        if(entry MATCHES "${regex}")
            fail("${deb} should not hold \"${entry}\"")
        endif()
    endforeach()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run(${CPACK} -G DEB -C ${CONFIG} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})

find_package_file(runtime_deb "lumetra-cfop_${VERSION}-[0-9]*_*.deb")
find_package_file(dev_deb "lumetra-cfop-dev_${VERSION}-[0-9]*_*.deb")

# --- The programs' package ---------------------------------------------------------------------
list_contents(runtime ${runtime_deb})
set(expected
    "-rwxr-xr-x ./usr/bin/cfop"
    "-rwxr-xr-x ./usr/bin/lumetra-cfop"
    "-rw-r--r-- ./usr/share/applications/${app_id}.desktop"
    "-rw-r--r-- ./usr/share/metainfo/${app_id}.metainfo.xml"
    "-rw-r--r-- ./usr/share/man/man1/cfop.1.gz"
    "-rw-r--r-- ./usr/share/man/man1/lumetra-cfop.1.gz"
    "-rw-r--r-- ./usr/share/man/pt_BR/man1/cfop.1.gz"
    "-rw-r--r-- ./usr/share/man/pt_BR/man1/lumetra-cfop.1.gz"
    "-rw-r--r-- ./usr/share/locale/pt_BR/LC_MESSAGES/cfop.mo"
    "-rw-r--r-- ./usr/share/bash-completion/completions/cfop"
    "-rw-r--r-- ./usr/share/doc/lumetra-cfop/copyright"
    "-rw-r--r-- ./usr/share/doc/lumetra-cfop/changelog.Debian.gz"
    "-rwxr-xr-x ./usr/bin/lumetra-notas"
    "-rw-r--r-- ./usr/share/applications/${notes_id}.desktop"
    "-rw-r--r-- ./usr/share/metainfo/${notes_id}.metainfo.xml"
    "-rw-r--r-- ./usr/share/man/man1/lumetra-notas.1.gz")
foreach(size IN LISTS icon_sizes)
    list(APPEND expected "-rw-r--r-- ./usr/share/icons/hicolor/${size}x${size}/apps/${app_id}.png"
        "-rw-r--r-- ./usr/share/icons/hicolor/${size}x${size}/apps/${notes_id}.png")
endforeach()
foreach(entry IN LISTS expected)
    expect_entry("${runtime}" "${entry}" ${runtime_deb})
endforeach()
expect_no_entry_matching("${runtime}" "^[^d].* \\./usr/(include|lib)/" ${runtime_deb})

run(${DPKG_DEB} -f ${runtime_deb} Package Version Section Depends)
if(NOT out MATCHES "Package: lumetra-cfop\nVersion: ${VERSION}-[0-9]+\nSection: utils\n")
    fail("control fields of ${runtime_deb}:\n${out}")
endif()
# Computed by dpkg-shlibdeps from the binaries, with versions.
foreach(library libc6 libstdc\\+\\+6 libqt6core6 libqt6widgets6)
    if(NOT out MATCHES "Depends: (.*, )?${library} \\(>= [0-9.]+\\)")
        fail("Depends of ${runtime_deb} lacks ${library}:\n${out}")
    endif()
endforeach()

# --- The library's package ---------------------------------------------------------------------
list_contents(dev ${dev_deb})
foreach(entry
        "-rw-r--r-- ./usr/include/lumetra/cfop/catalogue.h"
        "-rw-r--r-- ./usr/include/lumetra/cfop/search.h"
        "-rw-r--r-- ./usr/include/lumetra/nfe/reader.h"
        "-rw-r--r-- ./usr/include/lumetra-cfop/core/catalogue.h"
        "-rw-r--r-- ./usr/include/lumetra-cfop/core/search.h"
        "-rw-r--r-- ./usr/lib/cmake/LumetraCfop/LumetraCfopConfig.cmake"
        "-rw-r--r-- ./usr/lib/cmake/LumetraCfop/LumetraCfopConfigVersion.cmake"
        "-rw-r--r-- ./usr/lib/cmake/LumetraCfop/LumetraCfopTargets.cmake"
        "-rw-r--r-- ./usr/share/doc/lumetra-cfop-dev/copyright"
        "-rw-r--r-- ./usr/share/doc/lumetra-cfop-dev/changelog.Debian.gz")
    expect_entry("${dev}" "${entry}" ${dev_deb})
endforeach()
if(NOT dev MATCHES "-rw-r--r-- \\./usr/lib/([^;/]+/)?libcfopcore\\.a")
    fail("${dev_deb} lacks libcfopcore.a:\n${dev}")
endif()
expect_no_entry_matching("${dev}" "^[^d].* \\./usr/(bin|share/(applications|icons|man|metainfo))/"
    ${dev_deb})

# --- Unpacked: the programs run, carry no private library path, and the desktop files agree ----
set(root ${WORK_DIR}/root)
run(${DPKG_DEB} -x ${runtime_deb} ${root})

run(${root}/usr/bin/cfop --edition window 5102 5.949)
if(NOT out STREQUAL "5102\tVenda de mercadoria adquirida ou recebida de terceiros\n5949\tOutra saída de mercadoria ou prestação de serviço não especificado\n")
    fail("packaged cfop printed:\n${out}")
endif()
# It finds its catalogue relative to itself, wherever the package is unpacked.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=CFOP_LOCALEDIR --unset=LANGUAGE
        LC_ALL=pt_BR.UTF-8 ${root}/usr/bin/cfop 5100
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT err MATCHES "^cfop: 5100 é um título da edição 2024 ")
    fail("packaged cfop under pt_BR.UTF-8 wrote:\n${err}")
endif()

foreach(program cfop lumetra-cfop lumetra-notas)
    run(${READELF} -d ${root}/usr/bin/${program})
    if(out MATCHES "RPATH|RUNPATH")
        fail("${program} carries a library search path:\n${out}")
    endif()
endforeach()

run(${DESKTOP_FILE_VALIDATE} ${root}/usr/share/applications/${app_id}.desktop)
if(NOT "${out}${err}" STREQUAL "")
    fail("desktop-file-validate:\n${out}${err}")
endif()
file(STRINGS ${root}/usr/share/applications/${app_id}.desktop desktop_entry)
foreach(key_value "Exec=lumetra-cfop" "Icon=${app_id}")
    if(NOT key_value IN_LIST desktop_entry)
        fail("the desktop entry lacks ${key_value}")
    endif()
endforeach()

file(STRINGS ${root}/usr/share/applications/${notes_id}.desktop notes_entry)
foreach(key_value "Exec=lumetra-notas %F" "Icon=${notes_id}")
    if(NOT key_value IN_LIST notes_entry)
        fail("the notes window's desktop entry lacks ${key_value}")
    endif()
endforeach()

# Checks the metainfo against the tree it is installed in: its launchable desktop entry included.
run(${APPSTREAMCLI} validate-tree --no-net --strict ${root})
file(READ ${root}/usr/share/metainfo/${app_id}.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<release version=\"${VERSION}\" date=\"[0-9]+-[0-9]+-[0-9]+\"/>")
    fail("the metainfo names no release ${VERSION}:\n${metainfo}")
endif()

# `man cfop` finds the installed page and renders it without a warning.
set(ENV{MANPATH} ${root}/usr/share/man)
set(ENV{LC_ALL} C.UTF-8)
set(ENV{MANWIDTH} 80)
run(${MAN} --warnings -P cat cfop)
if(NOT err STREQUAL "" OR NOT out MATCHES "^cfop\\(1\\) .*\nNAME\n +cfop - ")
    fail("man cfop from the package:\n${err}${out}")
endif()

message(STATUS "packages built and checked: ${runtime_deb} ${dev_deb}")
