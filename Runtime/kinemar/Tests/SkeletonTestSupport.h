#pragma once
// Test tooling for skeletons: an owned skeleton with a local and a global
// pose, random trees and rotations, rotation comparisons, an allocator that
// gives out a fixed number of blocks and one that counts its calls.

#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <random>
#include <set>

namespace kinemar_test
{
// Hands out `budget` blocks, then null; tracks the blocks still out.
class LimitedAllocator : public kinemar::memory::Allocator
{
public:
    explicit LimitedAllocator(int budget_) : budget(budget_) {}
    void* Allocate(size_t size, size_t align) override
    {
        if (budget-- <= 0)
            return nullptr;
        void* p = inner.Allocate(size, align);
        live.insert(p);
        return p;
    }
    void Deallocate(void* p) override
    {
        if (p == nullptr)
            return;
        live.erase(p);
        inner.Deallocate(p);
    }
    int budget;
    std::set<void*> live;

private:
    kinemar::memory::KinemarAllocator inner{kMemAnimation};
};

// Counts every call that reaches it.
class CountingAllocator : public kinemar::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t align) override
    {
        ++calls;
        return inner.Allocate(size, align);
    }
    void Deallocate(void* p) override
    {
        ++calls;
        inner.Deallocate(p);
    }
    int calls = 0;

private:
    kinemar::memory::KinemarAllocator inner{kMemAnimation};
};

struct SkeletonFixture
{
    SkeletonFixture(int nodes, int axes)
    {
        skeleton = kinemar::skeleton::CreateSkeleton(nodes, axes, alloc);
        local = kinemar::skeleton::CreateSkeletonPose(skeleton, alloc);
        global = kinemar::skeleton::CreateSkeletonPose(skeleton, alloc);
        for (int i = 0; i < nodes; ++i)
            skeleton->m_ID[i] = std::uint32_t(1000 + i);
    }
    ~SkeletonFixture()
    {
        kinemar::skeleton::DestroySkeletonPose(global, alloc);
        kinemar::skeleton::DestroySkeletonPose(local, alloc);
        kinemar::skeleton::DestroySkeleton(skeleton, alloc);
    }
    SkeletonFixture(const SkeletonFixture&) = delete;
    SkeletonFixture& operator=(const SkeletonFixture&) = delete;

    kinemar::skeleton::SkeletonPose* NewPose()
    {
        return kinemar::skeleton::CreateSkeletonPose(skeleton, alloc);
    }
    void Parent(int node, int parent) { skeleton->m_Node[node].m_ParentId = parent; }
    void GiveAxes(int node, int axes) { skeleton->m_Node[node].m_AxesId = axes; }
    math::Axes& AxesOf(int node) { return skeleton->m_AxesArray[skeleton->m_Node[node].m_AxesId]; }

    kinemar::memory::KinemarAllocator alloc{kMemAnimation};
    kinemar::skeleton::Skeleton* skeleton = nullptr;
    kinemar::skeleton::SkeletonPose* local = nullptr;
    kinemar::skeleton::SkeletonPose* global = nullptr;
};

inline math::float4 RandomRotation(std::mt19937& random)
{
    std::normal_distribution<float> n(0.0f, 1.0f);
    return math::normalize(math::float4(n(random), n(random), n(random), n(random)));
}

inline math::float4 AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f) / std::sqrt(x * x + y * y + z * z);
    return math::float4(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

// The angle between two rotations (q and -q are one rotation), from the
// relative rotation conj(b) a in double: 2 atan2(|xyz|, |w|) stays accurate
// for small angles, where an arc cosine of the dot product does not.
inline double RotationAngle(const math::float4& a, const math::float4& b)
{
    const double ax = a.x, ay = a.y, az = a.z, aw = a.w;
    const double bx = -double(b.x), by = -double(b.y), bz = -double(b.z), bw = b.w;
    const double x = bw * ax + bx * aw + by * az - bz * ay;
    const double y = bw * ay + by * aw + bz * ax - bx * az;
    const double z = bw * az + bz * aw + bx * ay - by * ax;
    const double w = bw * aw - bx * ax - by * ay - bz * az;
    return 2.0 * std::atan2(std::sqrt(x * x + y * y + z * z), std::fabs(w));
}

inline double Distance(const math::float4& a, const math::float4& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
    return std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
}

// Every field of two axes records (not the padding after m_Type).
inline bool SameAxes(const math::Axes& a, const math::Axes& b)
{
    return std::memcmp(&a, &b, offsetof(math::Axes, m_Type) + sizeof(a.m_Type)) == 0;
}

inline bool IsFinite(const math::float4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
} // namespace kinemar_test
