#pragma once
// The trees of a terrain asset: the stored prototypes and placed instances,
// and the drawable record made from each prototype (its mesh, its own copies
// of the prefab's materials for full-detail and for imposter drawing, and the
// sizes the tree renderer works with). Keeps the instances valid, places added
// trees on the ground and removes trees inside a circle. Main thread.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Terrain/TreeInstance.h"

#include <vector>

class TerrainData;
class Mesh;
namespace Tovix { class Material; }

class TreeDatabase
{
public:
    class Prototype
    {
    public:
        Prototype() = default;
        ~Prototype();
        // Records are copied only while fresh (no materials yet).
        Prototype(const Prototype& other);
        Prototype& operator=(const Prototype&) = delete;

        void Set(const PPtr<Tovix::GameObject>& source, float bend, const TerrainData& owner);
        // False when the material's shader has no "BillboardShader" dependency.
        bool SetMaterial(int index, Tovix::Material* material);

        PPtr<Tovix::GameObject> prefab;
        PPtr<Mesh> mesh;
        std::vector<float> inverseAlphaCutoff;
        std::vector<Tovix::Material*> materials;
        std::vector<ColorRGBAf> materialColors;
        std::vector<Tovix::Material*> imposterMaterials;
        float treeHeight = 1.0f;
        float treeTop = 1.0f;
        float treeWidth = 1.0f;
        float treeAspectRatio = 1.0f;
        AABB treeBounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
        float bendFactor = 0.0f;

        // The sizes from a mesh's local bounds.
        void SetBounds(const AABB& bounds);
    };

    explicit TreeDatabase(TerrainData& owner) : m_Owner(owner) {}

    void RefreshPrototypes();
    void ValidateTrees();
    void RecalculateTreePositions();
    void UpdateTreeInstances();
    bool AddTree(const TreeInstance& instance);
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
    void SetTreePrototypes(const std::vector<TreePrototype>& prototypes);
    void RemoveTreePrototype(int index);

    std::vector<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    std::vector<TreeInstance>& GetInstances() { return m_TreeInstances; }
    const std::vector<Prototype>& GetPrototypes() const { return m_Prototypes; }
    TerrainData& GetOwner() const { return m_Owner; }

private:
    float GroundHeight(const TreeInstance& instance) const;

    TerrainData& m_Owner;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_TreeInstances;
    std::vector<Prototype> m_Prototypes;
};
