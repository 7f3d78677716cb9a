# Opens the editor through the native build and through this one (under the
# emulator) with snapshot mode on, then compares their first frames.
cmake_minimum_required(VERSION 3.22)
set(native_shot "${NATIVE}/tests/agreement/editor_shot")
if(NOT EXISTS "${native_shot}" OR NOT EXISTS "${NATIVE}/dorv.clap")
    message(FATAL_ERROR "no native build with editor_shot in ${NATIVE}")
endif()
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/native" "${OUT}/emulated")
execute_process(COMMAND ${CMAKE_COMMAND} -E env KIT_SHOT_FRAMES=${OUT}/native
                        "${native_shot}" "${NATIVE}/dorv.clap"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env KIT_SHOT_FRAMES=${OUT}/emulated
                        ${EMULATOR} "${SHOT}" "${PLUGIN}"
                COMMAND_ERROR_IS_FATAL ANY)
foreach(frame 00001 00010)
    execute_process(COMMAND "${native_shot}" --compare "${OUT}/native/frame-${frame}.png"
                            "${OUT}/emulated/frame-${frame}.png" ${LIMIT}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
