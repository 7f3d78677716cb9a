# Settings for every target of a Windows build.
add_compile_definitions(
    _USE_MATH_DEFINES  # M_PI and friends, as on Linux
    NOMINMAX           # keep std::min and std::max usable beside <windows.h>
    _WIN32_WINNT=0x0601)
