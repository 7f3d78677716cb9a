# Renders the programme through the native build and through this one (under
# the emulator), then compares the two outputs sample by sample.
cmake_minimum_required(VERSION 3.22)
set(native_render "${NATIVE}/tests/agreement/render_raw")
if(NOT EXISTS "${native_render}" OR NOT EXISTS "${NATIVE}/dorv.clap")
    message(FATAL_ERROR "no native build with render_raw in ${NATIVE}")
endif()
execute_process(COMMAND "${native_render}" "${NATIVE}/dorv.clap" "${OUT}/native.f32"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${EMULATOR} "${RENDER}" "${PLUGIN}" "${OUT}/emulated.f32"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${native_render}" --compare "${OUT}/native.f32" "${OUT}/emulated.f32"
                        ${TOLERANCE}
                COMMAND_ERROR_IS_FATAL ANY)
