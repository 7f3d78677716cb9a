# The DPI tests at 96, 144 and 192 DPI, in a Wine prefix of their own (the
# screen's DPI, LogPixels, is the prefix's and is read as a program starts);
# then Dorv's first frames at 192 DPI and zoom 1 are compared with the native
# build's at zoom 2: the same picture, pixel for pixel (the zoom's own
# readout aside), drawn at that size rather than stretched.
cmake_minimum_required(VERSION 3.22)
set(native_shot "${NATIVE}/tests/agreement/editor_shot")
if(NOT EXISTS "${native_shot}" OR NOT EXISTS "${NATIVE}/dorv.clap")
    message(FATAL_ERROR "no native build with editor_shot in ${NATIVE}")
endif()
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/native" "${OUT}/emulated")
set(ENV{WINEPREFIX} "${OUT}/prefix")

set(failed "")
foreach(dpi 96 144 192)
    execute_process(COMMAND ${EMULATOR} reg add "HKCU\\Control Panel\\Desktop" /v LogPixels
                            /t REG_DWORD /d ${dpi} /f
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env KIT_TEST_DPI=${dpi} ${EMULATOR} "${TESTS}"
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        list(APPEND failed "${dpi} DPI")
    endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env KIT_SHOT_FRAMES=${OUT}/emulated
                        ${EMULATOR} "${SHOT}" "${PLUGIN}"
                RESULT_VARIABLE result)
execute_process(COMMAND "${WINESERVER}" -k)
if(failed OR NOT result EQUAL 0)
    message(FATAL_ERROR "failed at: ${failed} (editor_shot: ${result})")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env KIT_SHOT_FRAMES=${OUT}/native
                        "${native_shot}" "${NATIVE}/dorv.clap" 2
                COMMAND_ERROR_IS_FATAL ANY)
# The header's zoom button says the zoom, 100 % here and 200 % there: it alone
# is left out (56 x 32 view units at (928, 8), in pixels at 200 %).
foreach(frame 00001 00010)
    execute_process(COMMAND "${native_shot}" --compare "${OUT}/native/frame-${frame}.png"
                            "${OUT}/emulated/frame-${frame}.png" ${LIMIT} 1856,16,112,64
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
