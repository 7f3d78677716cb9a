# Pugl's Windows back end (win.c, win_gl.c), built from copies that
# pugl-win32.patch corrects at configure time (the patch says what and why).
# Compiled without UNICODE: Pugl passes narrow strings to the Win32 calls.
set(pugl_patched "${CMAKE_CURRENT_BINARY_DIR}/pugl-win32")
file(COPY "${PUGL_DIR}/src/win.c" "${PUGL_DIR}/src/win_gl.c" DESTINATION "${pugl_patched}/src")
execute_process(
    COMMAND patch --quiet --forward -p1 -d "${pugl_patched}" -i
            "${CMAKE_CURRENT_SOURCE_DIR}/pugl-win32.patch"
    RESULT_VARIABLE patched)
if(NOT patched EQUAL 0)
    message(FATAL_ERROR "pugl-win32.patch does not apply to ${PUGL_DIR}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/pugl-win32.patch" "${PUGL_DIR}/src/win.c"
             "${PUGL_DIR}/src/win_gl.c")

add_library(pugl STATIC
    ${PUGL_DIR}/src/common.c
    ${PUGL_DIR}/src/internal.c
    ${pugl_patched}/src/win.c
    ${pugl_patched}/src/win_gl.c)
target_include_directories(pugl SYSTEM PUBLIC ${PUGL_DIR}/include)
target_include_directories(pugl PRIVATE ${PUGL_DIR}/src)
target_compile_definitions(pugl
    PUBLIC PUGL_STATIC PUGL_DISABLE_DEPRECATED PUGL_API= PUGL_NO_INCLUDE_GLU_H
    PRIVATE PUGL_INTERNAL)
# GetProcAddress results are cast to their real types, as Win32 code must.
target_compile_options(pugl PRIVATE -Wall -Wextra -Wno-cast-function-type -Wno-maybe-uninitialized
                       -UUNICODE -U_UNICODE)
target_link_libraries(pugl PUBLIC opengl32 gdi32 user32)
set(KIT_GL_LIBRARIES opengl32)
