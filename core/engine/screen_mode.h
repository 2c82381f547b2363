// A display mode of the desktop, as the engine reports it.
#pragma once

struct zR_ScreenMode {
    float width = 0.0f;
    float height = 0.0f;
    float orientation = 0.0f; // 0 normal, 1, 2, 3: rotated by 90, 180, 270 degrees
};
