# kit_folder_library(NAME LINKS...): the static library of one folder of the
# framework: every source in it, of the platform's own where a name says so
# (_win32 on Windows, _x11 and _posix elsewhere), with our warnings and the
# tree's top as its include folder; LINKS go to target_link_libraries.
function(kit_folder_library name)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(WIN32)
        list(FILTER sources EXCLUDE REGEX "_(x11|posix)\\.cpp$")
    else()
        list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} ${ARGN})
    target_compile_options(${name} PRIVATE ${KIT_WARNINGS})
endfunction()
