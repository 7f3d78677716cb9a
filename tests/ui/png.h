// Reads PNG files the editor wrote.
#pragma once

#include <string>
#include <vector>

namespace uitest {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    bool empty() const { return rgba.empty(); }
    const unsigned char* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

Image readPng(const std::string& path);

}  // namespace uitest
