# Checks a Windows DLL's export and import tables:
#   cmake -DDLL=file -DOBJDUMP=tool -DEXPORTS="a;b" -P check_dll.cmake
# Fails unless the DLL exports exactly EXPORTS and imports only system DLLs.
cmake_minimum_required(VERSION 3.22)
set(system_dlls KERNEL32 USER32 GDI32 OPENGL32 OLE32 SHELL32 ADVAPI32 COMCTL32 COMDLG32
                IMM32 WINMM DWMAPI SHLWAPI UXTHEME VERSION MSVCRT)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(line IN LISTS imports)
    string(REGEX REPLACE "DLL Name: ([^.]+)\\.[dD][lL][lL].*" "\\1" name "${line}")
    string(TOUPPER "${name}" name)
    if(NOT name IN_LIST system_dlls)
        message(FATAL_ERROR "${DLL} imports ${line}, which is no system DLL")
    endif()
endforeach()
list(LENGTH imports import_count)
message(STATUS "${import_count} imported DLLs, all from the system")

# The export names follow the last "[Ordinal/Name Pointer] Table" heading.
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at REVERSE)
set(exported "")
if(at GREATER -1)
    string(SUBSTRING "${dump}" ${at} -1 table)
    string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]+" rows "${table}")
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "\n\t\\[ *[0-9]+\\] " "" name "${row}")
        list(APPEND exported "${name}")
    endforeach()
endif()
list(SORT exported)
set(expected ${EXPORTS})
list(SORT expected)
if(NOT exported STREQUAL expected)
    message(FATAL_ERROR "${DLL} exports [${exported}], expected [${expected}]")
endif()
message(STATUS "exports: ${exported}")
