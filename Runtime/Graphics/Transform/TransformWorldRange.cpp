#include "Runtime/Graphics/Transform/TransformWorldRange.h"

#include "Runtime/Graphics/Transform/TransformValueLimits.h"
#include "Runtime/Math/FiniteChecks.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
double LargestScale(const Vector3f& scale)
{
    return double(MaxAbsComponent(scale));
}

// The product of the largest scale components of the transform's fathers.
double FathersScaleBound(const Transform* father)
{
    double bound = 1.0;
    for (const Transform* t = father; t != nullptr; t = t->GetParent())
        bound *= LargestScale(t->GetLocalScale());
    return bound;
}

// Whether every transform below `top` stays within the range when `top`
// itself has the world scale bound topBound. Stops at the first one beyond.
bool DescendantsWithin(const Transform& top, double topBound)
{
    std::vector<std::pair<const Transform*, double>> stack{{&top, topBound}};
    while (!stack.empty())
    {
        const auto [transform, bound] = stack.back();
        stack.pop_back();
        if (!(bound <= kMaxWorldScale))
            return false;
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            const Transform& child = transform->GetChild(i);
            stack.emplace_back(&child, bound * LargestScale(child.GetLocalScale()));
        }
    }
    return true;
}

// The local scale SetParent with kWorldPositionStays gives: the one whose
// product with the new father's rotation and scale, and the rotation the
// transform gets under it, comes closest to its world rotation and scale.
Vector3f LocalScaleKeepingWorld(const Transform& transform, const Transform* newFather)
{
    const Quaternionf world = transform.GetRotation();
    Matrix3x3f local;
    QuaternionToMatrix(UnitOrIdentity(newFather != nullptr ? Conjugate(newFather->GetRotation()) * world : world), local);
    Matrix3x3f product;
    if (newFather != nullptr)
    {
        product = newFather->GetWorldRotationAndScale();
        product *= local;
    }
    else
        product = local;
    product.Invert();
    product *= transform.GetWorldRotationAndScale();
    return Vector3f(product.Get(0, 0), product.Get(1, 1), product.Get(2, 2));
}

// The transform's own contribution replaced by a scale whose largest
// component is `largest`, under fathers whose bound is `fathers`.
bool WithinWithOwnScale(const Transform& transform, double fathers, double largest)
{
    const double own = fathers * largest;
    if (!(own <= kMaxWorldScale))
        return false;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        const Transform& child = transform.GetChild(i);
        if (!DescendantsWithin(child, own * LargestScale(child.GetLocalScale())))
            return false;
    }
    return true;
}
} // namespace

double WorldScaleBound(const Transform& transform)
{
    return FathersScaleBound(transform.GetParent()) * LargestScale(transform.GetLocalScale());
}

bool LocalScaleKeepsWorldRange(const Transform& transform, const Vector3f& scale)
{
    const double largest = LargestScale(scale);
    if (largest <= LargestScale(transform.GetLocalScale()))
        return true;
    return WithinWithOwnScale(transform, FathersScaleBound(transform.GetParent()), largest);
}

bool ParentKeepsWorldRange(const Transform& transform, const Transform* newFather, SetParentOption option)
{
    const Vector3f scale = (option & kWorldPositionStays) ? LocalScaleKeepingWorld(transform, newFather) : transform.GetLocalScale();
    return WithinWithOwnScale(transform, FathersScaleBound(newFather), LargestScale(scale));
}
