#pragma once
// Finding the Transform that carries an avatar's skeleton (the avatar root)
// below an Animator: in a full hierarchy by transform path keys, in an
// optimised (flattened) one, where every skeleton Transform sits directly
// under the root, by name keys. Path keys hash incrementally: a child's
// running register extends its parent's, and children are searched from the
// position the previous match left off, so a hierarchy in skeleton order is
// matched in one pass. Main thread only.
#include <cstdint>
#include <vector>

class Transform;
namespace kinemar
{
namespace skeleton
{
struct Skeleton;
}
} // namespace kinemar

// The child of `transform` whose path key (the complement of its register)
// is `key`, trying the children from `startIndex` on, wrapping round; its
// register goes to `childRegister`. Null when none matches.
Transform* FindChildWithID(Transform& transform, std::uint32_t parentRegister, std::uint32_t key,
                           std::uint32_t& childRegister, int startIndex);
// How many skeleton nodes below `node` are found below `transform` by their
// path keys, `transform` standing for `node` with the running register.
int HiearchyMatches(Transform& transform, const kinemar::skeleton::Skeleton& skeleton, int node,
                    std::uint32_t pathRegister);
// Direct children of `transform` whose name key is among the nodes' name keys
// (one count per matching node).
int HiearchyMatchesOpt(Transform& transform, const kinemar::skeleton::Skeleton& skeleton,
                       const std::uint32_t* nameKeys, std::uint32_t nameKeyCount);
// `transform` and everything below it, parents before children, children in
// order.
void BuildTransformList(Transform& transform, std::vector<Transform*>& list);
// The Transform at or below `root` that matches most of the skeleton (the
// first of equal scores); null when none matches anything.
Transform* FindAvatarRoot(const kinemar::skeleton::Skeleton& skeleton, const std::uint32_t* nameKeys,
                          std::uint32_t nameKeyCount, Transform& root, bool hasTransformHierarchy);
