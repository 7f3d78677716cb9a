# Makes the Windows installer from the zip cpack has just made, so that the
# installer's files are the zip's byte for byte. Run by cpack after the zip
# (CPACK_POST_BUILD_SCRIPTS), or on its own:
#   cmake -DZIP=dorv-1.0.0-windows-x64.zip -DVERSION=1.0.0 -DOUTPUT=setup.exe
#         -DMAKENSIS=/usr/bin/makensis -DSCRIPT=installer.nsi -P installer.cmake
# (VERSION may differ from the zip's: tests make an "older" installer so.)
if(CPACK_PACKAGE_FILES)
    list(FILTER CPACK_PACKAGE_FILES INCLUDE REGEX "\\.zip$")
    set(ZIP "${CPACK_PACKAGE_FILES}")
    set(VERSION "${CPACK_PACKAGE_VERSION}")
    set(OUTPUT "${CPACK_PACKAGE_DIRECTORY}/dorv-${VERSION}-windows-x64-setup.exe")
    set(MAKENSIS "${CPACK_DORV_MAKENSIS}")
    set(SCRIPT "${CPACK_DORV_NSIS_SCRIPT}")
endif()
foreach(_var ZIP VERSION OUTPUT MAKENSIS SCRIPT)
    if(NOT ${_var})
        message(FATAL_ERROR "installer.cmake needs ${_var}")
    endif()
endforeach()

set(_unpacked "${OUTPUT}.files")
file(REMOVE_RECURSE "${_unpacked}")
file(MAKE_DIRECTORY "${_unpacked}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${_unpacked}")
file(GLOB _top LIST_DIRECTORIES true "${_unpacked}/*")
list(LENGTH _top _count)
if(NOT _count EQUAL 1 OR NOT IS_DIRECTORY "${_top}")
    message(FATAL_ERROR "${ZIP} does not hold one top folder")
endif()

# Apps & features shows the size in KiB.
file(GLOB_RECURSE _files LIST_DIRECTORIES false "${_top}/*")
set(_bytes 0)
foreach(_file IN LISTS _files)
    file(SIZE "${_file}" _size)
    math(EXPR _bytes "${_bytes} + ${_size}")
endforeach()
math(EXPR _kib "(${_bytes} + 1023) / 1024")

execute_process(
    COMMAND "${MAKENSIS}" -V2 -NOCD "-DVERSION=${VERSION}" "-DSOURCE=${_top}"
            "-DOUTFILE=${OUTPUT}" "-DSIZE_KB=${_kib}" "${SCRIPT}"
    RESULT_VARIABLE _failed OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
file(REMOVE_RECURSE "${_unpacked}")
if(_failed)
    message(FATAL_ERROR "makensis failed:\n${_out}")
endif()
message(STATUS "installer: ${OUTPUT}")
