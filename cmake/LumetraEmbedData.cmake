# lumetra_embed_data(<target> <data file> <format> <include name>)
#
# Turns data/<data file> into C++ initialisers at build time (cmake/EmbedData.cmake, FORMAT
# <format>), as <include name> in the target's generated folder, which goes on the target's
# private include path: the target's source file includes it and the compiler checks its facts.
# The one way the catalogue editions and the NF-e tables are compiled into the libraries.
set(LUMETRA_EMBED_DATA_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedData.cmake")

function(lumetra_embed_data target data_file format include_name)
    set(data "${PROJECT_SOURCE_DIR}/data/${data_file}")
    set(generated_dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
    set(output "${generated_dir}/${include_name}")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" "-DINPUT=${data}" "-DOUTPUT=${output}" "-DFORMAT=${format}"
                -P "${LUMETRA_EMBED_DATA_SCRIPT}"
        DEPENDS "${data}" "${LUMETRA_EMBED_DATA_SCRIPT}"
        COMMENT "Embedding ${data_file}"
        VERBATIM)
    target_sources(${target} PRIVATE "${output}")
    target_include_directories(${target} PRIVATE "${generated_dir}")
endfunction()
