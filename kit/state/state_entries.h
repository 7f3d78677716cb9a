// Entries of a state text that are not parameters.
#pragma once

#include <string>

namespace kit {

struct ExtraNumber {
    std::string key;
    double value = 0.0;
};

struct ExtraText {
    std::string key;  // without the "text." prefix
    std::string value;
};

}  // namespace kit
