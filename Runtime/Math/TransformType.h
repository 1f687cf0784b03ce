#pragma once
// The scale kind of a world matrix: how its basis is scaled (low two bits),
// plus the odd-negative-scale bit, for which culling is reversed.

enum TransformType
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4
};
