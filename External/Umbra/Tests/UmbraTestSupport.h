#pragma once
// Rooms in a row along -z (room i spans z from -10(i+1) to -10i), a door in
// the middle of each wall between neighbours, and a side room beside room 0
// whose door faces away from a camera looking down the row.

#include "External/Umbra/TomeWriter/TomeWriter.h"
#include "External/Umbra/UmbraQuery.h"

#include <cmath>
#include <vector>

namespace UmbraTest
{
struct Box
{
    float min[3], max[3];
};

inline Box RoomBox(int i)
{
    return {{-5.0f, 0.0f, -10.0f * float(i + 1)}, {5.0f, 4.0f, -10.0f * float(i)}};
}

inline Box DoorBox(int i) // between room i and i + 1
{
    const float z = -10.0f * float(i + 1);
    return {{-1.0f, 0.0f, z - 0.05f}, {1.0f, 2.5f, z + 0.05f}};
}

inline Box SideRoomBox()
{
    return {{5.0f, 0.0f, -10.0f}, {15.0f, 4.0f, 0.0f}};
}

inline Box SideDoorBox()
{
    return {{4.95f, 0.0f, -3.0f}, {5.05f, 2.5f, -2.0f}};
}

// Rooms 0..roomCount-1, then the side room; gates 0..roomCount-2 are the row's
// doors (user ID = objectCount + gate), the last gate the side door.
inline void AddRooms(Umbra::TomeWriter& writer, int roomCount, int objectCount)
{
    for (int i = 0; i < roomCount; ++i)
        writer.addCell(RoomBox(i).min, RoomBox(i).max);
    const int side = writer.addCell(SideRoomBox().min, SideRoomBox().max);
    for (int i = 0; i + 1 < roomCount; ++i)
        writer.addGate(i, i + 1, DoorBox(i).min, DoorBox(i).max, objectCount + i);
    writer.addGate(0, side, SideDoorBox().min, SideDoorBox().max, objectCount + roomCount - 1);
}

// Column-major perspective (60 degrees, square) looking down -z from eye.
inline Umbra::Matrix4x4 WorldToClip(float ex, float ey, float ez)
{
    const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    const float n = 0.3f, far = 1000.0f;
    Umbra::Matrix4x4 p = {};
    p.m[0] = f;
    p.m[5] = f;
    p.m[10] = (far + n) / (n - far);
    p.m[11] = -1.0f;
    p.m[14] = 2.0f * far * n / (n - far);
    // Times the translation by -eye.
    Umbra::Matrix4x4 m = p;
    for (int r = 0; r < 4; ++r)
        m.m[12 + r] = p.m[12 + r] - (p.m[r] * ex + p.m[4 + r] * ey + p.m[8 + r] * ez);
    return m;
}

inline Umbra::CameraTransform Camera(float ex, float ey, float ez)
{
    Umbra::CameraTransform camera;
    camera.set(WorldToClip(ex, ey, ez), Umbra::Vector3{{ex, ey, ez}}, 0, 0);
    return camera;
}
} // namespace UmbraTest
