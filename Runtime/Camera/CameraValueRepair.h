#pragma once
// The stored values a camera cannot draw with, set to the nearest ones it can
// (after loading): a far plane not beyond the near one or infinite, a
// perspective near plane at or below zero or a non-finite one, a field of
// view outside (0, 180) degrees, an orthographic size that is not positive,
// an empty viewport or one too far out to scale to pixels; a non-finite
// background colour, stereo term, size or field of view (used or not) takes
// Reset's value.
// Each correction but the near plane's is logged as a warning naming the camera.

class Camera;

void RepairImpossibleCameraValues(Camera& camera);
