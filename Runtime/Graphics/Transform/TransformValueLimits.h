#pragma once
// The largest position or scale component a transform holds, stored or set
// by a script. A float there steps by 64 units, so no scene is
// built near it. Below it, a child's position through its parents' scales
// and inverse scales (up to 1e5 each) stays far from the float range, where
// the world and inverse matrices would turn infinite and then NaN, and a
// collider of everyday size scaled by it stays within what the physics
// engine's contact tests handle (they fail near 1e11).
constexpr float kMaxTransformComponent = 1e9f;

// The largest world scale of a transform, bounded by the product down its
// chain of fathers of each level's largest scale component. Times a position
// of kMaxTransformComponent it stays below 1e27, so world positions summed
// over thousands of levels, and bounds and colliders of everyday size on top,
// stay far from the float range; and its inverse is still a normal float, so
// a world position set beneath it reads back. Script scale and parent
// changes are held to it (TransformWorldRange.h).
constexpr double kMaxWorldScale = 1e18;
