// Three-component float vector; the scene only uses z as a passenger.
#pragma once

#include <cmath>

// Adds, subtracts and measures three-component vectors by value; of the arithmetic operators, +=
// alone changes its object.
class zR_Vector3 {
public:
    float x;
    float y;
    float z;

    zR_Vector3() : x(0.0f), y(0.0f), z(0.0f) {}
    // z defaults to 0, so a pair of 2D coordinates makes a point in the z = 0 plane.
    zR_Vector3(float fX, float fY, float fZ = 0.0f) : x(fX), y(fY), z(fZ) {}

    float Length() const { return std::sqrt(x * x + y * y + z * z); }

    zR_Vector3 operator+(const zR_Vector3& other) const
    {
        return zR_Vector3(x + other.x, y + other.y, z + other.z);
    }
    zR_Vector3 operator-(const zR_Vector3& other) const
    {
        return zR_Vector3(x - other.x, y - other.y, z - other.z);
    }
    zR_Vector3& operator+=(const zR_Vector3& other)
    {
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }
};
