// setenv and unsetenv for the tests on Windows, whose C runtime offers
// _putenv_s instead (it also updates the process environment that
// GetEnvironmentVariableW reads). Included into every test source there.
#pragma once

#ifdef _WIN32
#include <cstdlib>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) return 0;
    return _putenv_s(name, value);
}

// An empty value removes the variable.
inline int unsetenv(const char* name) {
    return _putenv_s(name, "");
}
#endif
