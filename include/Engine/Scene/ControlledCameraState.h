// One camera state of a digit key as "ControlledCameraStates.bin" holds it: ten records
// of 128 bytes, little-endian, no header; record i belongs to digit key i. The free
// camera writes position and rotation, the orbiting camera position, centre, axis and
// angle; both write the planes and the field of view.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kControlledCameraStateCount = 10;

struct ControlledCameraState {
    float position[3];
    float orbitCentre[3];
    float lookAxis[3];
    float rotation[16]; // row order
    uint8_t reserved[8];
    uint8_t valid; // 1: a state is stored
    uint8_t padding[3];
    float farPlane;
    float nearPlane;
    float fieldOfView; // radians; 0 keeps the camera's own
    float orbitAngle;  // radians
};

static_assert(sizeof(ControlledCameraState) == 128);
static_assert(offsetof(ControlledCameraState, rotation) == 36);
static_assert(offsetof(ControlledCameraState, valid) == 108);
static_assert(offsetof(ControlledCameraState, farPlane) == 112);
static_assert(offsetof(ControlledCameraState, orbitAngle) == 124);
