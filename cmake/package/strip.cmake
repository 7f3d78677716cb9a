# Run by cpack on the staged files before it packs them: strips the plug-in
# files, which are installed as files and bundles rather than as targets.
file(GLOB_RECURSE _binaries LIST_DIRECTORIES false
     "${CPACK_TEMPORARY_DIRECTORY}/*.clap" "${CPACK_TEMPORARY_DIRECTORY}/*.so"
     "${CPACK_TEMPORARY_DIRECTORY}/*.vst3")
foreach(_file IN LISTS _binaries)
    execute_process(COMMAND "${CPACK_DORV_STRIP}" --strip-unneeded --remove-section=.comment
                            --remove-section=.note "${_file}"
                    RESULT_VARIABLE _failed)
    if(_failed)
        message(FATAL_ERROR "cannot strip ${_file}")
    endif()
endforeach()
