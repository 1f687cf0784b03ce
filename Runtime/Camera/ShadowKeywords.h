#pragma once
// What receiving shaders are told about shadows: the global shadow keywords,
// whether the platform can draw shadows and soft shadows at all, and the
// cascade matrices, split distances and split spheres they read. The seven
// keywords are built-in keywords, so they exist from the keyword table's
// start-up on. Main thread only.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

struct GraphicsCaps;

// shadowType: 0 none, 1 hard, 2 soft. screenSpace: the receivers read a
// collected screen-space texture.
void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softEnabled);
// Leaves "SHADOWS_OFF" alone enabled among the seven.
void SetNoShadowsKeywords();

bool CheckPlatformSupportsShadows(const GraphicsCaps& caps);
bool CheckPlatformSupportsShadows();
// The driver allows it, the quality level asks for soft shadows and its
// shadow distance is positive.
bool GetSoftShadowsEnabled();

// Matrices 1 to 3 (matrix 0 is the caller's), distances 0-3 as the near and
// 1-4 as the far splits, the spheres and their squared radii.
void SetCascadedShadowShaderParams(const Matrix4x4f matrices[4], const float splitDistances[5],
                                   const Vector4f splitSpheres[4]);

// The eight taps of the screen-space blur, in units of the blur radius.
extern const Vector2f kShadowBlurTaps[8];
// The rotated kernel suits every device but the known slow ones: fill rate
// of at least 4000, or a device missing from the table (-1).
bool ShouldUseRotatedShadowBlur(int pixelFillrate);
// The blur radius scale for a viewport: grows with its area over 640 x 480,
// clamped to 1..2.
float ShadowBlurViewportScale(float viewportWidth, float viewportHeight);
