#pragma once
// Whether a change keeps a hierarchy's world scales within kMaxWorldScale
// (TransformValueLimits.h). Each level's scale components are held to
// kMaxTransformComponent, but their product down a chain is not: five levels
// of 1e9 make the world pose infinite, and a position set beneath them can no
// longer be stored. The script setters ask these before they change a scale
// or a parent. A chain's scale is bounded by the product of each level's
// largest scale component, taken in double.

#include "Runtime/Graphics/Transform/Transform.h"

// The bound of this transform's world scale: the product of the largest
// scale component of it and of each of its fathers.
double WorldScaleBound(const Transform& transform);

// Whether giving the transform this local scale keeps the transform and all
// below it within the range. A scale no larger than the current one always
// does, so shrinking a hierarchy that is already beyond it is not refused.
bool LocalScaleKeepsWorldRange(const Transform& transform, const Vector3f& scale);

// Whether moving the transform (and all below it) under newFather (null for
// the root) keeps them within the range; with kWorldPositionStays the local
// scale it would be given is taken, as SetParent works it out.
bool ParentKeepsWorldRange(const Transform& transform, const Transform* newFather, SetParentOption option);
