# run(<command> [<arg>...]) for the test scripts run with cmake -P: runs the command, stops the
# script with the command and what it printed when it fails, and otherwise leaves its standard
# output and error, interleaved as written, in `out`.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "failed (${status}): ${command}\n${out}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()
