/*
 * Turns stored tree prototypes into drawable records and keeps the placed instances consistent
 * with them. A tree refers to its prototype by index, so m_TreePrototypes and m_Prototypes run in
 * parallel, and a prototype that cannot be loaded still keeps its slot. Edits follow one order:
 * change the arrays, run ValidateTrees, then tell the owner's users through UpdateUsers, so that
 * they rebuild from finished data. ValidateTrees can shift instance indices, which makes an index
 * held elsewhere stale until that notice.
 */
#include "Runtime/Terrain/TreeDatabase.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
const int kRuntimeHideFlags = 13;

// Takes the pointer by reference and nulls it, so a slot that has been emptied can be passed
// again.
void DestroyMaterial(Tovix::Material*& material)
{
    if (material != nullptr)
        DestroySingleObject(material);
    material = nullptr;
}

// Into [0, 1]; NaN becomes 0 so it cannot reach the renderer's sort keys.
float Clamp01(float value)
{
    if (!(value >= 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

void Warn(const std::string& text, int context)
{
    DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, context);
}
} // namespace

// Copies sizes and colours but gives the copy null material slots of the same count. Each record
// destroys its own materials, so sharing the pointers would destroy them twice.
TreeDatabase::Prototype::Prototype(const Prototype& other)
    : prefab(other.prefab), mesh(other.mesh), inverseAlphaCutoff(other.inverseAlphaCutoff),
      materials(other.materials.size(), nullptr), materialColors(other.materialColors),
      imposterMaterials(other.imposterMaterials.size(), nullptr), treeHeight(other.treeHeight), treeTop(other.treeTop),
      treeWidth(other.treeWidth), treeAspectRatio(other.treeAspectRatio), treeBounds(other.treeBounds),
      bendFactor(other.bendFactor)
{
}

TreeDatabase::Prototype::~Prototype()
{
    for (Tovix::Material*& material : materials)
        DestroyMaterial(material);
    for (Tovix::Material*& material : imposterMaterials)
        DestroyMaterial(material);
}

// Measures the width from the prefab's origin, not from the box centre, because a billboard is
// laid out symmetrically around the origin. Centre (1, 3, 0) with extent (2, 3, 1) gives height 6,
// top 6, reach 3, width 5.7 and ratio 0.95. A box of zero height gives no finite ratio, and
// ImposterRenderTexture::LayOut leaves such a tree out.
void TreeDatabase::Prototype::SetBounds(const AABB& bounds)
{
    treeBounds = bounds;
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    treeHeight = 2.0f * e.y;
    treeTop = c.y + e.y;
    const float reach = std::max(std::max(std::fabs(c.x + e.x), std::fabs(c.x - e.x)),
                                 std::max(std::fabs(c.z + e.z), std::fabs(c.z - e.z)));
    treeWidth = 1.9f * reach;
    treeAspectRatio = treeWidth / treeHeight;
}

// Expects a fresh record: assign() below writes nulls over the material slots without destroying
// what they held. Each early return leaves the material lists empty, which the renderer and the
// imposter code take as nothing to draw.
void TreeDatabase::Prototype::Set(const PPtr<Tovix::GameObject>& source, float bend, const TerrainData& owner)
{
    prefab = source;
    Tovix::GameObject* go = source.Get();
    if (go == nullptr)
    {
        char text[512];
        std::snprintf(text, sizeof(text),
                      "A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the %s "
                      "asset in a scene and make it reference only tree prefabs that exist.",
                      owner.GetName());
        ErrorStringObject(text, owner.GetInstanceID());
        return;
    }
    const std::string name = std::string("The tree ") + go->GetName();
    MeshFilter* filter = go->QueryComponent<MeshFilter>();
    Renderer* renderer = go->QueryComponent<Renderer>();
    Mesh* sharedMesh = filter != nullptr ? filter->GetSharedMesh().Get() : nullptr;
    if (sharedMesh == nullptr || renderer == nullptr)
    {
        Warn(name + " couldn't be instanced because the prefab contains no valid mesh renderer", go->GetInstanceID());
        return;
    }
    mesh = sharedMesh;
    const int count = renderer->GetMaterialCount();
    // The materials are all checked before a slot is filled, so a prefab with one missing material
    // yields none rather than a partly drawn tree.
    for (int i = 0; i < count; ++i)
        if (renderer->GetMaterial(i).Get() == nullptr)
        {
            Warn(name + " couldn't be instanced because one of the materials is missing", go->GetInstanceID());
            return;
        }
    imposterMaterials.assign(size_t(count), nullptr);
    materials.assign(size_t(count), nullptr);
    materialColors.assign(size_t(count), ColorRGBAf(1, 1, 1, 1));
    inverseAlphaCutoff.assign(size_t(count), 0.0f);
    for (int i = 0; i < count; ++i)
        if (!SetMaterial(i, renderer->GetMaterial(i).Get()))
            Warn(name + " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work "
                        "correctly.",
                 go->GetInstanceID());
    SetBounds(sharedMesh->GetBounds());
    bendFactor = bend;
}

// Makes two copies of the prefab's material, one for the mesh and one for the imposter picture, so
// changes here leave the asset alone. A bad index or a null material returns true, which keeps Set
// from warning about the shader.
bool TreeDatabase::Prototype::SetMaterial(int index, Tovix::Material* material)
{
    if (index < 0 || size_t(index) >= materials.size() || material == nullptr)
        return true;
    const Tessaline::FastPropertyName kColor = Tessaline::MakeFastPropertyName("_Color");
    const Tessaline::FastPropertyName kCutoff = Tessaline::MakeFastPropertyName("_Cutoff");
    const Tessaline::FastPropertyName kHalfOverCutoff = Tessaline::MakeFastPropertyName("_HalfOverCutoff");
    const Tessaline::FastPropertyName kBendTree = Tessaline::MakeFastPropertyName("_TerrainEngineBendTree");
    materialColors[size_t(index)] = material->HasProperty(kColor) ? material->GetColor(kColor) : ColorRGBAf(1, 1, 1, 1);
    // A cutoff of 0.25 is kept as 2. A material without one gets 1, which the tree renderer turns
    // back into a cutoff of 0.5.
    inverseAlphaCutoff[size_t(index)] = material->HasProperty(kCutoff) ? 0.5f / material->GetFloat(kCutoff) : 1.0f;
    DestroyMaterial(materials[size_t(index)]);
    materials[size_t(index)] = Tovix::Material::CreateMaterial(*material, kRuntimeHideFlags);
    DestroyMaterial(imposterMaterials[size_t(index)]);
    Tovix::Material* imposter = Tovix::Material::CreateMaterial(*material, kRuntimeHideFlags);
    imposterMaterials[size_t(index)] = imposter;
    Shader* shader = materials[size_t(index)] != nullptr ? materials[size_t(index)]->GetShader() : nullptr;
    Shader* billboard = shader != nullptr ? shader->GetDependency("BillboardShader") : nullptr;
    // Without a billboard shader the imposter copy stays in its slot with the prefab's own shader.
    if (billboard == nullptr || imposter == nullptr)
        return false;
    imposter->SetShader(billboard);
    imposter->SetColor(kColor, materialColors[size_t(index)]);
    imposter->SetFloat(kHalfOverCutoff, inverseAlphaCutoff[size_t(index)]);
    // Identity means no wind bend, so the picture shows the tree unbent.
    imposter->SetMatrix(kBendTree, Matrix4x4f::identity);
    return true;
}

void TreeDatabase::RefreshPrototypes()
{
    // Clearing first runs the destructors, which release the old material copies, and gives Set
    // the fresh records it expects.
    m_Prototypes.clear();
    m_Prototypes.resize(m_TreePrototypes.size());
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
        m_Prototypes[i].Set(m_TreePrototypes[i].prefab, m_TreePrototypes[i].bendFactor, m_Owner);
    m_Owner.UpdateUsers(TerrainData::kFlushAll);
}

// Repairs positions and scales, and drops trees whose prototype index is out of range, compacting
// in place so the order stays. With two prototypes, indices 0, 5, 1 become 0, 1. The set gives one
// message per bad index, however many trees used it. Nobody is notified from here, so callers must
// do that.
void TreeDatabase::ValidateTrees()
{
    const int prototypeCount = int(m_TreePrototypes.size());
    std::set<int> removed;
    size_t kept = 0;
    for (size_t i = 0; i < m_TreeInstances.size(); ++i)
    {
        TreeInstance& tree = m_TreeInstances[i];
        tree.position = Vector3f(Clamp01(tree.position.x), Clamp01(tree.position.y), Clamp01(tree.position.z));
        if (!IsUsableTreeScale(tree.widthScale))
            tree.widthScale = 1.0f;
        if (!IsUsableTreeScale(tree.heightScale))
            tree.heightScale = 1.0f;
        if (tree.index < 0 || tree.index >= prototypeCount)
        {
            removed.insert(tree.index);
            continue;
        }
        if (kept != i)
            m_TreeInstances[kept] = tree;
        ++kept;
    }
    m_TreeInstances.resize(kept);
    for (int index : removed)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Tree removed: invalid prototype index %d", index);
        ErrorString(text);
    }
}

// Normalised height: ground at 150 on a terrain 600 high gives 0.25. A terrain of zero height
// gives 0 instead of dividing.
float TreeDatabase::GroundHeight(const TreeInstance& instance) const
{
    const Heightmap& heightmap = m_Owner.GetHeightmap();
    const float size = heightmap.GetSize().y;
    return size != 0.0f ? heightmap.GetInterpolatedHeight(instance.position.x, instance.position.z) / size : 0.0f;
}

void TreeDatabase::RecalculateTreePositions()
{
    for (TreeInstance& tree : m_TreeInstances)
        tree.position.y = GroundHeight(tree);
    ValidateTrees();
    m_Owner.UpdateUsers(TerrainData::kTreeInstancesChanged);
}

void TreeDatabase::UpdateTreeInstances()
{
    ValidateTrees();
    m_Owner.UpdateUsers(TerrainData::kTreeInstancesChanged);
}

// Refuses a bad index or scale before storing anything, since ValidateTrees would otherwise drop
// the tree or set its scale to 1 while the caller got true. The y that was passed in is replaced
// by the ground height.
bool TreeDatabase::AddTree(const TreeInstance& instance)
{
    if (instance.index < 0 || instance.index >= int(m_TreePrototypes.size()))
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Cannot add tree instance: invalid prototype index %d", instance.index);
        ErrorString(text);
        return false;
    }
    if (!IsUsableTreeScale(instance.widthScale) || !IsUsableTreeScale(instance.heightScale))
    {
        char text[128];
        std::snprintf(text, sizeof(text), "Cannot add tree instance: invalid scale (width %g, height %g)", double(instance.widthScale),
                      double(instance.heightScale));
        ErrorString(text);
        return false;
    }
    m_TreeInstances.push_back(instance);
    m_TreeInstances.back().position.y = GroundHeight(instance);
    ValidateTrees();
    m_Owner.UpdateUsers(TerrainData::kTreeInstancesChanged);
    return true;
}

// The position holds x and z in normalised terrain space, so position.y is compared with the
// tree's z. A tree exactly on the radius goes too, and prototypeIndex -1 matches every prototype.
// With radius 0.1, offsets 0.03 and 0.04 give 0.0025 against 0.01, so the tree is removed. If
// nothing matches, users are not notified.
int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    std::vector<TreeInstance> kept;
    kept.reserve(m_TreeInstances.size());
    for (const TreeInstance& tree : m_TreeInstances)
    {
        const float dx = tree.position.x - position.x;
        const float dz = tree.position.z - position.y;
        const bool otherPrototype = prototypeIndex != -1 && tree.index != prototypeIndex;
        if (otherPrototype || dx * dx + dz * dz > radius * radius)
            kept.push_back(tree);
    }
    const int removed = int(m_TreeInstances.size() - kept.size());
    if (removed == 0)
        return 0;
    m_TreeInstances.swap(kept);
    ValidateTrees();
    m_Owner.UpdateUsers(TerrainData::kTreeInstancesChanged);
    return removed;
}

// Validation comes first, against the new prototype count, so users that rebuild during
// RefreshPrototypes find no tree index past the end.
void TreeDatabase::SetTreePrototypes(const std::vector<TreePrototype>& prototypes)
{
    m_TreePrototypes = prototypes;
    ValidateTrees();
    RefreshPrototypes();
}

void TreeDatabase::RemoveTreePrototype(int)
{
    ErrorString("only implemented in editor");
}
