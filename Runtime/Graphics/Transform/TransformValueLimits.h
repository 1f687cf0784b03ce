#pragma once
// The largest position or scale component a transform holds, stored or set
// by a script. A float there steps by some ten thousand units, so no scene
// is built near it; below it, a child's position through its parents' scales
// and inverse scales (up to 1e5 each) still stays far from the float range,
// where the world and inverse matrices would turn infinite and then NaN.
constexpr float kMaxTransformComponent = 1e12f;
