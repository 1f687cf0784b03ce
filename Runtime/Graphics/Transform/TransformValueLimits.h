#pragma once
// The largest position or scale component a transform holds, stored or set
// by a script. A float there steps by 64 units, so no scene is
// built near it. Below it, a child's position through its parents' scales
// and inverse scales (up to 1e5 each) stays far from the float range, where
// the world and inverse matrices would turn infinite and then NaN, and a
// collider of everyday size scaled by it stays within what the physics
// engine's contact tests handle (they fail near 1e11).
constexpr float kMaxTransformComponent = 1e9f;
