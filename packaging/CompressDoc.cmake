# Build step for the documents the packages carry: a manual page from its scdoc source (when
# SCDOC is given), or a text file as it is, compressed with gzip -9n, which leaves the name and
# time stamp out of the header so that builds are reproducible.
#   cmake [-DSCDOC=<scdoc> -DSOURCE_DATE_EPOCH=<seconds>] -DGZIP=<gzip> -DINPUT=<file>
#         -DOUTPUT=<file.gz> -P CompressDoc.cmake
foreach(variable GZIP INPUT OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()

set(plain ${INPUT})
if(DEFINED SCDOC)
    # scdoc dates the page from SOURCE_DATE_EPOCH: the release's date, not the build's.
    set(ENV{SOURCE_DATE_EPOCH} ${SOURCE_DATE_EPOCH})
    set(plain ${OUTPUT}.roff)
    execute_process(COMMAND ${SCDOC} INPUT_FILE ${INPUT} OUTPUT_FILE ${plain}
        ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
        message(FATAL_ERROR "scdoc could not read ${INPUT}:\n${errors}")
    endif()
endif()

execute_process(COMMAND ${GZIP} -9nc ${plain} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "gzip could not compress ${plain}")
endif()
