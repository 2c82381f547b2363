// The display mode an application asks the engine for.
#pragma once

#include <cstdint>
#include <string>

struct zR_DisplayMode {
    bool fullscreen = false;
    int32_t width = 0;
    int32_t height = 0;
    std::string title; // UTF-8
};
