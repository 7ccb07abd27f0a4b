# cfop's messages with GNU gettext, one script for the build and for the test:
#   MODE=extract  xgettext over SOURCES (a ;-list) into OUTPUT (the template, cfop.pot)
#   MODE=check    extracts afresh into WORK_DIR, merges PO (a translation) with that template and
#                 fails unless msgfmt --check finds every message translated, none fuzzy, and the
#                 format directives of each translation those of its message
#   cmake -DMODE=... -DXGETTEXT=... [-DMSGMERGE=... -DMSGFMT=... -DPO=... -DWORK_DIR=...]
#         -DSOURCES=... -DOUTPUT=... -DVERSION=... -P Translations.cmake
# The keywords are those of src/cli/i18n.h.
cmake_minimum_required(VERSION 3.21)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "failed (${status}): ${command}\n${out}${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

function(extract template)
    get_filename_component(folder ${template} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    # Relative names in the template's comments, so it does not depend on where the tree is.
    list(SORT SOURCES)
    set(relative)
    foreach(source IN LISTS SOURCES)
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        list(APPEND relative ${name})
    endforeach()
    run(${XGETTEXT} --language=C++ --from-code=UTF-8 --add-comments=TRANSLATORS:
        --keyword=_ --keyword=N_ --keyword=_n:1,2 --sort-by-file
        --package-name=cfop --package-version=${VERSION}
        --msgid-bugs-address=cfop@lumetra.com.br
        --directory=${SOURCE_DIR} --output=${template} ${relative})
endfunction()

if(MODE STREQUAL "extract")
    extract(${OUTPUT})
elseif(MODE STREQUAL "check")
    file(REMOVE_RECURSE ${WORK_DIR})
    extract(${WORK_DIR}/cfop.pot)
    get_filename_component(language ${PO} NAME_WE)
    run(${MSGFMT} --check --output-file=/dev/null ${PO})
    run(${MSGMERGE} --quiet --no-fuzzy-matching --output-file=${WORK_DIR}/${language}.po ${PO}
        ${WORK_DIR}/cfop.pot)
    run(${MSGFMT} --check --statistics --output-file=/dev/null ${WORK_DIR}/${language}.po)
    # "N translated messages." alone: no ", M fuzzy translations" nor ", K untranslated messages".
    if(NOT err MATCHES "^[0-9]+ translated messages?\\.\n$")
        # The messages to translate, named for the translator.
        execute_process(COMMAND ${MSGATTRIB} --only-fuzzy ${WORK_DIR}/${language}.po
            OUTPUT_VARIABLE fuzzy)
        execute_process(COMMAND ${MSGATTRIB} --untranslated ${WORK_DIR}/${language}.po
            OUTPUT_VARIABLE untranslated)
        message(FATAL_ERROR "${PO} does not translate every message of the sources: ${err}"
            "(add them to ${PO}; po/CMakeLists.txt's update-po merges the template in)\n"
            "${untranslated}${fuzzy}")
    endif()
    message(STATUS "${language}: ${err}")
else()
    message(FATAL_ERROR "MODE must be extract or check")
endif()
