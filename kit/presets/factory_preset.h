#pragma once

#include <string>

namespace kit {

// A built-in preset: its name, its browser category and its preset-form state text.
struct FactoryPreset {
    std::string name;
    std::string category;
    std::string text;
};

}  // namespace kit
