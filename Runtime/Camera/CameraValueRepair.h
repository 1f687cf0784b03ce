#pragma once
// The stored values a camera cannot draw with, set to the nearest ones it can
// (after loading): a far plane not beyond the near one, a perspective near
// plane at or below zero, a field of view outside (0, 180) degrees, an
// orthographic size that is not positive, an empty or non-finite viewport.
// Each correction but the near plane's is logged as a warning naming the camera.

class Camera;

void RepairImpossibleCameraValues(Camera& camera);
