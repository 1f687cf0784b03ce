/*
 * Builds, frees and evaluates blend trees whose nodes sit in one array, with the root at index 0
 * and children after their parents. Evaluation is one forward pass: the root starts at weight 1,
 * an inner node turns controller parameters into child weights through GetWeights, and these are
 * scaled by its own weight and stored until the loop reaches the children. Leaves with a positive
 * weight become output records and add to a weighted duration. Each create function has a matching
 * destroy that needs the same allocator, and nodes belong to the tree once it has linked them.
 */
#include "Runtime/kinemar/animation/BlendTree.h"

#include <cmath>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/kinemar/animation/ClipSlot.h"
#include "Runtime/kinemar/memory/LinkedArray.h"

namespace kinemar
{
namespace animation
{
namespace
{
// Constructs a record and hangs it on an offset pointer. If the pointer cannot take it, the record
// is freed at once, so a null result leaves the caller nothing to clean up.
template<class T>
T* ConstructLinked(OffsetPtr<T>& pointer, memory::Allocator& alloc)
{
    T* record = alloc.Construct<T>();
    if (record != nullptr && !pointer.Set(record))
    {
        alloc.Deallocate(record);
        return nullptr;
    }
    return record;
}

const BlendTreeNodeConstant* NodeAt(const BlendTreeConstant& tree, std::uint32_t index)
{
    return tree.m_NodeArray[index].Get();
}

// Whether the node's parameters are among the controller's, and their values.
// The slot indexes the part of the parameter's own type: an int or bool
// parameter drives the node by its value as a float.
bool ReadParameter(const BlendTreeInput& input, std::uint32_t key, float& value)
{
    // A negative index means that the controller has no parameter with this key.
    const std::int32_t index = FindValueIndex(input.m_ValuesConstant, key);
    const ValueArray* values = input.m_Values;
    if (index < 0 || values == nullptr)
        return false;
    const ValueConstant& parameter = input.m_ValuesConstant->m_ValueArray[index];
    const std::uint32_t slot = parameter.m_Index;
    switch (parameter.m_Type)
    {
    case kValueFloat:
        if (slot >= values->m_FloatCount)
            return false;
        value = values->m_FloatValues[slot];
        return true;
    case kValueInt:
        if (slot >= values->m_IntCount)
            return false;
        value = float(values->m_IntValues[slot]);
        return true;
    // A trigger shares the bool storage and is read the same way; reading does not reset it.
    case kValueBool:
    case kValueTrigger:
        if (slot >= values->m_BoolCount)
            return false;
        value = values->m_BoolValues[slot] ? 1.0f : 0.0f;
        return true;
    // Parameters of other types cannot drive a node, and the caller then gives the node's children
    // weight 0.
    default:
        return false;
    }
}

// Each neighbour list owns an array of its own, so those go before the array that holds the lists,
// and the data record goes last because the pointers live in it. It also receives data from a
// create that failed halfway, where some arrays were not made yet.
void DestroyBlend2dData(Blend2dDataConstant* data, memory::Allocator& alloc)
{
    if (data == nullptr)
        return;
    for (std::uint32_t i = 0; i < data->m_ChildNeighborListCount; ++i)
        alloc.Deallocate(data->m_ChildNeighborListArray[i].m_NeighborArray.Get());
    alloc.Deallocate(data->m_ChildNeighborListArray.Get());
    alloc.Deallocate(data->m_ChildPairAvgMagInvArray.Get());
    alloc.Deallocate(data->m_ChildPairVectorArray.Get());
    alloc.Deallocate(data->m_ChildMagnitudeArray.Get());
    alloc.Deallocate(data->m_ChildPositionArray.Get());
    alloc.Deallocate(data);
}

// Temporary per-node counts or marks, freed with the scope.
template<class T>
class NodeScratch
{
public:
    // The memory is zeroed, so counts start at 0 and marks at false. A count of zero or a failed
    // allocation leaves the pointer null, which users must test through Get.
    explicit NodeScratch(std::uint32_t count)
        : m_Data(count != 0 ? static_cast<T*>(TOVIX_MALLOC_NULL(kMemTempAlloc, size_t(count) * sizeof(T))) : nullptr)
    {
        if (m_Data != nullptr)
            std::memset(static_cast<void*>(m_Data), 0, size_t(count) * sizeof(T));
    }
    ~NodeScratch() { TOVIX_FREE(kMemTempAlloc, m_Data); }
    // A copy would free the same block a second time, so copying is disabled.
    NodeScratch(const NodeScratch&) = delete;
    NodeScratch& operator=(const NodeScratch&) = delete;
    T* Get() const { return m_Data; }

private:
    T* m_Data;
};

// Goes depth first from node k and adds each parameter key where it is first met. The visited
// marks keep a child shared by several parents from being walked again.
void CollectKeys(const BlendTreeConstant& tree, std::uint32_t k, bool* visited, std::vector<std::uint32_t>& keys)
{
    visited[k] = true;
    const BlendTreeNodeConstant* node = NodeAt(tree, k);
    // A node without a parameter key ends the walk on this branch, so its children are not looked
    // at.
    if (node == nullptr || node->m_BlendEventID == kNoBlendTreeKey)
        return;
    auto append = [&keys](std::uint32_t key) {
        // The search covers the whole vector, including keys that were in it before the call.
        for (std::uint32_t present : keys)
            if (present == key)
                return;
        keys.push_back(key);
    };
    append(node->m_BlendEventID);
    // A 1D node is driven by one parameter, so its second key is left out.
    if (node->m_BlendType != kBlend1D)
        append(node->m_BlendEventYID);
    for (std::uint32_t c = 0; c < node->m_ChildCount; ++c)
    {
        const std::uint32_t child = node->m_ChildIndices[c];
        // Children follow their parent; anything else would walk in circles.
        if (child > k && child < tree.m_NodeCount && !visited[child])
            CollectKeys(tree, child, visited, keys);
    }
}
} // namespace

// Creates a 1D node, in which child i belongs to threshold i; both arrays must hold childCount
// entries. Any failure destroys the partly built node and returns null.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(std::uint32_t parameterKey, std::uint32_t childCount,
                                                   const std::uint32_t* childIndices, const float* thresholds,
                                                   memory::Allocator& alloc)
{
    BlendTreeNodeConstant* node = alloc.Construct<BlendTreeNodeConstant>();
    if (node == nullptr)
        return nullptr;
    node->m_BlendType = kBlend1D;
    node->m_BlendEventID = parameterKey;
    // The data record is linked to the node before its arrays are filled, so that destroying the
    // node on failure also finds it.
    Blend1dDataConstant* data = ConstructLinked(node->m_Blend1dData, alloc);
    if (data == nullptr ||
        !memory::CopyLinkedArray(node->m_ChildIndices, node->m_ChildCount, childIndices, childCount, alloc) ||
        !memory::CopyLinkedArray(data->m_ChildThresholdArray, data->m_ChildCount, thresholds, childCount, alloc))
    {
        DestroyBlendTreeNodeConstant(node, alloc);
        return nullptr;
    }
    return node;
}

// Creates a 2D node, in which child i sits at position i. The two freeform types also need tables
// over all pairs of children, which are allocated and then computed here so that evaluation finds
// them ready.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(std::uint32_t xKey, std::uint32_t yKey, std::uint32_t blendType,
                                                   std::uint32_t childCount, const std::uint32_t* childIndices,
                                                   const Vector2f* positions, memory::Allocator& alloc)
{
    BlendTreeNodeConstant* node = alloc.Construct<BlendTreeNodeConstant>();
    if (node == nullptr)
        return nullptr;
    node->m_BlendType = blendType;
    node->m_BlendEventID = xKey;
    node->m_BlendEventYID = yKey;
    Blend2dDataConstant* data = ConstructLinked(node->m_Blend2dData, alloc);
    bool made = data != nullptr &&
                memory::CopyLinkedArray(node->m_ChildIndices, node->m_ChildCount, childIndices, childCount, alloc) &&
                memory::CopyLinkedArray(data->m_ChildPositionArray, data->m_ChildCount, positions, childCount, alloc);
    const bool freeform = blendType == kBlendFreeformDirectional2D || blendType == kBlendFreeformCartesian2D;
    // Magnitudes are allocated for the directional type alone; the cartesian one gets only the
    // pair tables and neighbour lists.
    if (made && blendType == kBlendFreeformDirectional2D)
        made = memory::AllocateLinkedArray(data->m_ChildMagnitudeArray, data->m_ChildMagnitudeCount, childCount, alloc);
    if (made && freeform)
    {
        // The product is formed in 64 bits, since 65536 children would give 4294967296 pairs,
        // which narrows to 0 in 32 bits. The range test below refuses that before anything is
        // allocated with the narrowed count, while 65535 children still fit.
        const std::uint64_t pairs = std::uint64_t(childCount) * childCount;
        const std::uint32_t pairCount = std::uint32_t(pairs);
        // The chain stops at the first failure, so PrecomputeFreeform runs last and only with
        // every table in place.
        made = pairs <= 0xFFFFFFFFu &&
               memory::AllocateLinkedArray(data->m_ChildPairVectorArray, data->m_ChildPairVectorCount, pairCount,
                                           alloc) &&
               memory::AllocateLinkedArray(data->m_ChildPairAvgMagInvArray, data->m_ChildPairAvgMagInvCount, pairCount,
                                           alloc) &&
               memory::AllocateLinkedArray(data->m_ChildNeighborListArray, data->m_ChildNeighborListCount, childCount,
                                           alloc) &&
               PrecomputeFreeform(blendType, *data, alloc);
    }
    if (!made)
    {
        DestroyBlendTreeNodeConstant(node, alloc);
        return nullptr;
    }
    return node;
}

// Creates a leaf, which plays one clip and gets neither children nor blend data.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(std::uint32_t clipKey, float timeScale, bool mirror,
                                                   float cycleOffset, memory::Allocator& alloc)
{
    BlendTreeNodeConstant* node = alloc.Construct<BlendTreeNodeConstant>();
    if (node == nullptr)
        return nullptr;
    node->m_ClipID = clipKey;
    // The field holds a factor on the clip's length, not seconds. In ComputeBlends a clip of
    // length 2 with factor -0.5 gives -1, which is recorded as reversed and counted with a
    // duration of 1.
    node->m_Duration = timeScale;
    node->m_Mirror = mirror;
    node->m_CycleOffset = cycleOffset;
    return node;
}

// Frees a node with its arrays and blend data. Children are held as indices, not pointers, so the
// child nodes are left to DestroyBlendTreeConstant. The create functions call this for partly
// built nodes as well.
void DestroyBlendTreeNodeConstant(BlendTreeNodeConstant* node, memory::Allocator& alloc)
{
    if (node == nullptr)
        return;
    alloc.Deallocate(node->m_ChildIndices.Get());
    if (Blend1dDataConstant* data = node->m_Blend1dData.Get())
    {
        alloc.Deallocate(data->m_ChildThresholdArray.Get());
        alloc.Deallocate(data);
    }
    DestroyBlend2dData(node->m_Blend2dData.Get(), alloc);
    alloc.Deallocate(node);
}

// On success the tree takes over the nodes, and DestroyBlendTreeConstant will free them. On
// failure only the tree record is freed, and the nodes remain the caller's.
BlendTreeConstant* CreateBlendTreeConstant(BlendTreeNodeConstant* const* nodes, std::uint32_t count,
                                           memory::Allocator& alloc)
{
    BlendTreeConstant* tree = alloc.Construct<BlendTreeConstant>();
    if (tree != nullptr && !memory::LinkRecords(tree->m_NodeArray, tree->m_NodeCount, nodes, count, alloc))
    {
        alloc.Deallocate(tree);
        return nullptr;
    }
    return tree;
}

// Wraps a single clip as a tree of one leaf, with unchanged speed, no mirroring and no cycle
// offset.
BlendTreeConstant* CreateBlendTreeConstant(std::uint32_t clipKey, memory::Allocator& alloc)
{
    BlendTreeNodeConstant* leaf = CreateBlendTreeNodeConstant(clipKey, 1.0f, false, 0.0f, alloc);
    if (leaf == nullptr)
        return nullptr;
    BlendTreeConstant* tree = CreateBlendTreeConstant(&leaf, 1, alloc);
    // The failed tree did not take the leaf, so it has to be freed here.
    if (tree == nullptr)
        DestroyBlendTreeNodeConstant(leaf, alloc);
    return tree;
}

// Each node may be linked in only one place of one tree, since every entry of the array is
// destroyed.
void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::Allocator& alloc)
{
    if (tree == nullptr)
        return;
    for (std::uint32_t i = 0; i < tree->m_NodeCount; ++i)
        DestroyBlendTreeNodeConstant(tree->m_NodeArray[i].Get(), alloc);
    alloc.Deallocate(tree->m_NodeArray.Get());
    alloc.Deallocate(tree);
}

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& alloc)
{
    return alloc.Construct<BlendTreeInput>();
}

// Frees only the record itself; the parameter constants and values it points to are left alone.
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& alloc)
{
    alloc.Deallocate(input);
}

// A capacity of 0 gives a valid output without an array, so null always means that an allocation
// failed.
BlendTreeOutput* CreateBlendTreeOutput(std::uint32_t maxBlendCount, memory::Allocator& alloc)
{
    BlendTreeOutput* output = alloc.Construct<BlendTreeOutput>();
    if (output == nullptr || maxBlendCount == 0)
        return output;
    output->m_OutputBlendArray = alloc.ConstructArray<BlendTreeLeafOutput>(maxBlendCount);
    if (output->m_OutputBlendArray == nullptr)
    {
        alloc.Deallocate(output);
        return nullptr;
    }
    // The capacity is stored once the array exists, because the evaluation loops rely on it alone
    // to bound their writes.
    output->m_MaxBlendCount = maxBlendCount;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& alloc)
{
    if (output == nullptr)
        return;
    alloc.Deallocate(output->m_OutputBlendArray);
    alloc.Deallocate(output);
}

// Every buffer has one entry per node. That is enough for the children of one node too, since
// ComputeBlends passes over a node with more children than the tree has nodes.
BlendTreeWorkspace* CreateBlendTreeWorkspace(std::uint32_t nodeCount, memory::Allocator& alloc)
{
    BlendTreeWorkspace* workspace = alloc.Construct<BlendTreeWorkspace>();
    if (workspace == nullptr || nodeCount == 0)
        return workspace;
    workspace->m_NodeWeightArray = alloc.ConstructArray<float>(nodeCount);
    workspace->m_ChildWeightArray = alloc.ConstructArray<float>(nodeCount);
    workspace->m_ChildNeighborArray = alloc.ConstructArray<std::int32_t>(nodeCount);
    workspace->m_ChildOffsetArray = alloc.ConstructArray<Vector2f>(nodeCount);
    // The four allocations are checked together, and the destroy function releases whichever of
    // them succeeded.
    if (workspace->m_NodeWeightArray == nullptr || workspace->m_ChildWeightArray == nullptr ||
        workspace->m_ChildNeighborArray == nullptr || workspace->m_ChildOffsetArray == nullptr)
    {
        DestroyBlendTreeWorkspace(workspace, alloc);
        return nullptr;
    }
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& alloc)
{
    if (workspace == nullptr)
        return;
    alloc.Deallocate(workspace->m_NodeWeightArray);
    alloc.Deallocate(workspace->m_ChildWeightArray);
    alloc.Deallocate(workspace->m_ChildNeighborArray);
    alloc.Deallocate(workspace->m_ChildOffsetArray);
    alloc.Deallocate(workspace);
}

// Returns the number of leaf records written. The tree must have at least one node, as the root's
// weight is set without a check, and output.m_Duration must be reset first because leaf durations
// are added to it. Two clips of lengths 2 and 4 with factor 1 and weights 0.25 and 0.75 add up to
// 0.5 + 3 = 3.5.
std::uint32_t ComputeBlends(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                            BlendTreeWorkspace& workspace, const AnimationSet* set, std::uint32_t firstClipSlot)
{
    const std::uint32_t nodeCount = tree.m_NodeCount;
    float* nodeWeights = workspace.m_NodeWeightArray;
    float* childWeights = workspace.m_ChildWeightArray;
    // A node no parent reaches (or whose parent's weights could not be
    // computed) stays at 0 rather than keeping an older frame's weight.
    for (std::uint32_t k = 0; k < nodeCount; ++k)
        nodeWeights[k] = 0.0f;
    nodeWeights[0] = 1.0f;
    std::uint32_t leaf = 0;
    std::uint32_t written = 0;
    for (std::uint32_t k = 0; k < nodeCount; ++k)
    {
        const BlendTreeNodeConstant* node = NodeAt(tree, k);
        if (node == nullptr)
            continue;
        if (node->IsLeaf())
        {
            const float w = nodeWeights[k];
            // Never past the output's capacity, whatever the tree holds.
            if (w > 0.0f && written < output.m_MaxBlendCount)
            {
                const float d = GetClipSlotLength(set, firstClipSlot + leaf) * node->m_Duration;
                BlendTreeLeafOutput& record = output.m_OutputBlendArray[written++];
                record.m_Weight = w;
                record.m_ID = node->m_ClipID;
                record.m_Reverse = d < 0.0f;
                record.m_Mirror = node->m_Mirror;
                record.m_CycleOffset = node->m_CycleOffset;
                output.m_Duration += std::fabs(d) * w;
            }
            // Leaves without weight are counted as well, since leaf i uses clip slot firstClipSlot
            // + i. Counting only active leaves would shift every later one to the wrong clip.
            // FillLeafIDArray lists the leaves in this same order.
            ++leaf;
            continue;
        }
        const std::uint32_t children = node->m_ChildCount;
        // The child weight buffer has only nodeCount entries, so a larger child count must not
        // reach GetWeights.
        if (children == 0 || children > nodeCount)
            continue;
        float x = 0.0f, y = 0.0f;
        bool computed = false;
        // If a needed parameter is missing, `computed` stays false and the whole branch below gets
        // weight 0. The second parameter is looked up only for 2D nodes.
        if (ReadParameter(input, node->m_BlendEventID, x))
        {
            if (node->m_BlendType == kBlend1D)
                computed = GetWeights(*node, workspace, childWeights, x, 0.0f);
            else if (ReadParameter(input, node->m_BlendEventYID, y))
                computed = GetWeights(*node, workspace, childWeights, x, y);
        }
        // Weights multiply on the way down: a node at 0.5 whose child gets 0.4 passes on 0.2. The
        // child reads this when the loop reaches it, which requires a higher index than its
        // parent's.
        for (std::uint32_t c = 0; c < children; ++c)
        {
            const std::uint32_t child = node->m_ChildIndices[c];
            if (child < nodeCount)
                nodeWeights[child] = computed ? childWeights[c] * nodeWeights[k] : 0.0f;
        }
    }
    return written;
}

// Clears the identifiers of all records up to capacity, so entries beyond the written ones show
// kNoBlendTreeKey. Their other fields keep old content and must not be read.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationSet* set, std::uint32_t firstClipSlot)
{
    for (std::uint32_t i = 0; i < output.m_MaxBlendCount; ++i)
        output.m_OutputBlendArray[i].m_ID = kNoBlendTreeKey;
    output.m_Duration = 0.0f;
    const std::uint32_t written =
        tree.m_NodeCount > 0 ? ComputeBlends(tree, input, output, workspace, set, firstClipSlot) : 0;
    // With no active leaf the duration becomes 1 instead of staying at 0.
    if (written == 0)
        output.m_Duration = 1.0f;
}

// Gives the number of entries that FillLeafIDArray writes, which is the room its output needs.
std::uint32_t GetLeafCount(const BlendTreeConstant& tree)
{
    std::uint32_t count = 0;
    for (std::uint32_t k = 0; k < tree.m_NodeCount; ++k)
        if (const BlendTreeNodeConstant* node = NodeAt(tree, k))
            count += node->IsLeaf() ? 1 : 0;
    return count;
}

// Writes one clip key per leaf in node order without a bounds check, so `out` must hold
// GetLeafCount entries. A clip used by two leaves appears twice.
void FillLeafIDArray(const BlendTreeConstant& tree, std::uint32_t* out)
{
    for (std::uint32_t k = 0; k < tree.m_NodeCount; ++k)
    {
        const BlendTreeNodeConstant* node = NodeAt(tree, k);
        if (node != nullptr && node->IsLeaf())
            *out++ = node->m_ClipID;
    }
}

// Computes an upper bound on the leaves that can carry weight at the same time, for sizing the
// output. It returns 0 for an empty tree and also when the scratch memory cannot be had.
std::uint32_t GetMaxBlendCount(const BlendTreeConstant& tree)
{
    const std::uint32_t nodeCount = tree.m_NodeCount;
    if (nodeCount == 0)
        return 0;
    // Bottom-up, children after their parents, each node once.
    NodeScratch<std::uint32_t> counts(nodeCount);
    std::uint32_t* count = counts.Get();
    if (count == nullptr)
        return 0;
    // The decrement sits in the condition so that the unsigned index runs from nodeCount - 1 to 0
    // and stops without wrapping inside the body.
    for (std::uint32_t k = nodeCount; k-- > 0;)
    {
        const BlendTreeNodeConstant* node = NodeAt(tree, k);
        if (node == nullptr)
            continue;
        std::uint32_t value = node->IsLeaf() ? 1 : 0;
        auto childCount = [&](std::uint32_t c) -> std::uint32_t {
            const std::uint32_t child = node->m_ChildIndices[c];
            // A child that does not follow its parent has no count yet in this order, so it
            // contributes 0.
            return child > k && child < nodeCount ? count[child] : 0;
        };
        // A 1D node blends at most two neighbouring children, so the best adjacent pair decides; a
        // 2D node may weight all its children, so their counts are summed. Child counts 1, 3 and 2
        // give pairs 1, 4 and 5, hence 5 in 1D and 6 in 2D. A leaf keeps its 1 either way.
        if (node->m_BlendType == kBlend1D)
        {
            std::uint32_t best = value;
            for (std::uint32_t c = 0; c < node->m_ChildCount; ++c)
            {
                const std::uint32_t pair = childCount(c) + (c > 0 ? childCount(c - 1) : 0);
                best = pair > best ? pair : best;
            }
            value = best;
        }
        else
            for (std::uint32_t c = 0; c < node->m_ChildCount; ++c)
                value += childCount(c);
        count[k] = value;
    }
    return count[0];
}

// Appends the parameter keys of the nodes reached from the root without clearing the vector first.
// If the marks cannot be allocated, nothing is added.
void GetAllBlendValue(const BlendTreeConstant& tree, std::vector<std::uint32_t>& keys)
{
    if (tree.m_NodeCount == 0)
        return;
    NodeScratch<bool> visited(tree.m_NodeCount);
    if (visited.Get() != nullptr)
        CollectKeys(tree, 0, visited.Get(), keys);
}

// Checks that the thresholds of every 1D node never decrease. Equal neighbours are allowed, so 0,
// 0.5, 0.5, 1 passes and 0, 1, 0.5 fails. The negated comparison also turns down a NaN that has a
// neighbour.
bool BlendTreeThresholdsAscend(const BlendTreeConstant& tree)
{
    for (std::uint32_t k = 0; k < tree.m_NodeCount; ++k)
    {
        const BlendTreeNodeConstant* node = NodeAt(tree, k);
        if (node == nullptr || node->IsLeaf() || node->m_BlendType != kBlend1D)
            continue;
        const Blend1dDataConstant* data = node->m_Blend1dData.Get();
        if (data == nullptr)
            continue;
        for (std::uint32_t i = 1; i < data->m_ChildCount; ++i)
            if (!(data->m_ChildThresholdArray[i - 1] <= data->m_ChildThresholdArray[i]))
                return false;
    }
    return true;
}
} // namespace animation
} // namespace kinemar
