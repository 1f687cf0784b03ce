/*
 * Scores live Transforms against a stored skeleton to find the one that can stand for its root.
 * FindAvatarRoot lists the hierarchy parents first, then rates each candidate either by path
 * registers, going down level by level, or by the plain name keys of its direct children. The path
 * register is handed from parent to child and starts at the preset on the candidate, so the
 * candidate's own name is in no path. Nothing is kept between calls.
 */
#include "Runtime/Animation/AnimationUtility.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"

namespace
{
// A Transform without a GameObject still yields a valid string, so the hash functions get no null
// pointer.
const char* NameOf(const Transform& transform)
{
    Tovix::GameObject* go = transform.GetGameObjectPtr();
    return go != nullptr ? go->GetName() : "";
}
} // namespace

Transform* FindChildWithID(Transform& transform, std::uint32_t parentRegister, std::uint32_t key,
                           std::uint32_t& childRegister, int startIndex)
{
    const int count = transform.GetChildrenCount();
    if (count == 0)
        return nullptr;
    // The double modulo brings negative indices into range as well: with 4 children, -1 becomes 3
    // and 5 becomes 1. The early return above keeps zero out of the divisor.
    const int start = ((startIndex % count) + count) % count;
    for (int i = 0; i < count; ++i)
    {
        Transform& child = transform.GetChild((start + i) % count);
        const std::uint32_t running = kinemar::AppendPathToHash(parentRegister, NameOf(child));
        // Only the comparison uses the complement. The caller gets the raw register, which is the
        // form the next level extends; without a match childRegister is left untouched.
        if (~running == key)
        {
            childRegister = running;
            return &child;
        }
    }
    return nullptr;
}

// Depth first with an explicit stack: a stored skeleton may be a long chain.
int HiearchyMatches(Transform& transform, const kinemar::skeleton::Skeleton& skeleton, int node,
                    std::uint32_t pathRegister)
{
    struct Frame
    {
        Transform* transform;
        int node;
        std::uint32_t pathRegister;
        std::uint32_t next;  // the next skeleton node to look at as a child
        int matched;         // children of this node found so far
    };
    const std::uint32_t count = skeleton.m_Count;
    if (node < 0 || std::uint32_t(node) >= count || skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull())
        return 0;
    const kinemar::skeleton::Node* nodes = skeleton.m_Node.Get();
    const std::uint32_t* ids = skeleton.m_ID.Get();
    int result = 0;
    // Each scan for children begins just after the node itself, so it relies on children having
    // higher indices than their parent.
    std::vector<Frame> stack{{&transform, node, pathRegister, std::uint32_t(node) + 1, 0}};
    while (!stack.empty())
    {
        // This reference dies when push_back grows the vector, so every change to the frame comes
        // before the push at the end of the loop.
        Frame& frame = stack.back();
        while (frame.next < count && nodes[frame.next].m_ParentId != frame.node)
            ++frame.next;
        if (frame.next >= count)
        {
            stack.pop_back();
            continue;
        }
        const std::uint32_t i = frame.next++;
        std::uint32_t childRegister = 0;
        Transform* child = FindChildWithID(*frame.transform, frame.pathRegister, ids[i], childRegister, frame.matched);
        // No frame is pushed for a node that was not found, so its descendants are not searched
        // and add nothing.
        if (child == nullptr)
            continue;
        ++result;
        // The match count is also where the next search starts: after two matches it begins at
        // child 2.
        ++frame.matched;
        stack.push_back({child, int(i), childRegister, i + 1, 0});
    }
    return result;
}

int HiearchyMatchesOpt(Transform& transform, const kinemar::skeleton::Skeleton& skeleton,
                       const std::uint32_t* nameKeys, std::uint32_t nameKeyCount)
{
    if (nameKeys == nullptr)
        return 0;
    // The smaller count bounds the loop, so nameKeys is not read past its end.
    const std::uint32_t count = skeleton.m_Count < nameKeyCount ? skeleton.m_Count : nameKeyCount;
    int result = 0;
    for (int c = 0; c < transform.GetChildrenCount(); ++c)
    {
        const std::uint32_t key = kinemar::processCRC32(NameOf(transform.GetChild(c)));
        // The scan goes on after a hit: a name key held by two nodes adds 2 for one child.
        for (std::uint32_t i = 0; i < count; ++i)
            if (nameKeys[i] == key)
                ++result;
    }
    return result;
}

// Appends to the list without clearing it first.
void BuildTransformList(Transform& transform, std::vector<Transform*>& list)
{
    // Pre-order without recursion: children pushed last first.
    std::vector<Transform*> stack{&transform};
    while (!stack.empty())
    {
        Transform* next = stack.back();
        stack.pop_back();
        list.push_back(next);
        for (int c = next->GetChildrenCount(); c-- > 0;)
            stack.push_back(&next->GetChild(c));
    }
}

Transform* FindAvatarRoot(const kinemar::skeleton::Skeleton& skeleton, const std::uint32_t* nameKeys,
                          std::uint32_t nameKeyCount, Transform& root, bool hasTransformHierarchy)
{
    std::vector<Transform*> list;
    list.reserve(std::size_t(skeleton.m_Count) * 2);
    BuildTransformList(root, list);
    Transform* best = nullptr;
    int bestScore = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const int score = hasTransformHierarchy
                              ? HiearchyMatches(*list[i], skeleton, 0, kinemar::crc32::kPreset)
                              : HiearchyMatchesOpt(*list[i], skeleton, nameKeys, nameKeyCount);
        // The strict comparison keeps the earliest of equal scores and leaves best null while all
        // scores are 0.
        if (score > bestScore)
        {
            best = list[i];
            bestScore = score;
        }
        // Whatever a later Transform matches lies below it: no more than the
        // Transforms after this one.
        if (std::size_t(bestScore) >= list.size() - i - 1)
            break;
    }
    return best;
}
