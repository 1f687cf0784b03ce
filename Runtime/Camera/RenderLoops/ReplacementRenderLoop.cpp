/*
 * Gathers (renderer, material) pairs from visible nodes or from existing render records, chooses a
 * sub-shader of the replacement for each, sorts the pairs and draws them pass by pass. The public
 * overloads differ in where the pairs and their distances come from; all of them go through
 * AppendPair and then PerformRenderingReplacement. Nothing is drawn without a replacement shader
 * or a current camera.
 */
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "External/tessaline/Library/ShaderTags.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/SubShader.h"

#include <algorithm>
#include <cmath>

namespace
{
typedef std::vector<RODataReplacement, stl_allocator<RODataReplacement, kMemTempAllocId>> ReplacementList;

Tovix::Material* ResolveMaterial(const BaseRenderer& renderer, int index)
{
    Tovix::Material* material = renderer.GetMaterial(index);
    return material != nullptr ? material : Tovix::Material::GetDefault();
}

// The replacement's sub-shader for the material, or -1 when it is left out.
int ChooseSubShader(const ShaderReplaceData& data, const Tovix::Material& material)
{
    if (!data.replacementTagSet)
        return 0;
    const Shader* own = material.GetShader();
    const Tessaline::IntShader* parsed = own != nullptr ? own->GetTessalineShader() : nullptr;
    // A shader without the tag, or no shader at all, gives -1 and leaves the material out. A value
    // that the replacement does not carry has the same result through the lookup below.
    const int value = parsed != nullptr ? parsed->GetTag(data.replacementTagID, true) : -1;
    if (value < 0)
        return -1;
    return data.replacementShader->GetSubShaderWithTagValue(data.replacementTagID, value);
}

// The node's renderer must not be null; both callers test it first. The entry keeps the node's
// address, so the nodes have to outlive the list. Returns false when the pair is left out.
bool AppendPair(ReplacementList& list, const ShaderReplaceData& data, const VisibleNode& node, int materialIndex, float distance)
{
    BaseRenderer& renderer = *node.renderer;
    Tovix::Material* material = ResolveMaterial(renderer, materialIndex);
    if (material == nullptr)
        return false;
    const int subShader = ChooseSubShader(data, *material);
    if (subShader < 0)
        return false;
    list.push_back(RODataReplacement{distance, subShader, material, &node, data.replacementShader, materialIndex,
                                     int32_t(renderer.GetLayeringData()), renderer.GetDistanceSortPriority()});
    return true;
}

// View-space z of a point: nearer points give larger values, -5 against -20, as the sorter
// expects.
float ViewDepth(const Matrix4x4f& view, const Vector3f& p)
{
    return view.Get(2, 0) * p.x + view.Get(2, 1) * p.y + view.Get(2, 2) * p.z + view.Get(2, 3);
}

// Leaves the output untouched when it returns false.
bool CurrentCameraView(Matrix4x4f& out)
{
    RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return false;
    out = camera->GetWorldToCameraMatrix();
    return true;
}

void PerformRenderingReplacement(const Matrix4x4f& worldToCamera, ReplacementList& list)
{
    // The sort is not stable, so entries that tie on every key may draw in either order.
    if (!list.empty())
        std::sort(list.begin(), list.end(), ROSorterReplacement());
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(worldToCamera.GetPtr());
    for (const RODataReplacement& entry : list)
    {
        // Reset for each entry, so that a scale left on the device by the previous one does not
        // carry over.
        device.SetInverseScale(1.0f);
        BaseRenderer& renderer = *entry.visibleNode->renderer;
        const Tessaline::IntShader* parsed = entry.shader->GetTessalineShader();
        // An index of 0 chosen without a tag has not been checked against the shader: with no
        // sub-shaders, 0 >= 0 skips the entry here.
        if (parsed == nullptr || entry.subShaderIndex >= parsed->GetSubShaderCount())
            continue;
        // Applied once per entry, ahead of the passes that draw with these properties.
        renderer.ApplyCustomProperties(*entry.material, entry.shader->GetTessalineShader(), entry.subShaderIndex);
        const int passCount = parsed->GetSubShader(entry.subShaderIndex).GetValidPassCount();
        for (int pass = 0; pass < passCount; ++pass)
        {
            const ChannelAssigns* channels = entry.material->SetPassWithShader(pass, entry.shader, entry.subShaderIndex);
            // Only this pass is skipped; the entry's other passes still draw.
            if (channels == nullptr)
                continue;
            SetupObjectMatrix(entry.visibleNode->transformInfo.worldMatrix, entry.visibleNode->transformInfo.transformType);
            renderer.Render(renderer.GetSubsetIndex(entry.materialIndex), *channels);
        }
    }
}

ShaderReplaceData MakeReplaceData(Shader* shader, const std::string& tag)
{
    ShaderReplaceData data;
    data.replacementShader = shader;
    data.replacementTagSet = !tag.empty();
    // ChooseSubShader tests replacementTagSet before it reads the ID, so the 0 is not looked up.
    data.replacementTagID = data.replacementTagSet ? Tessaline::GetShaderTagID(tag) : 0;
    return data;
}
} // namespace

bool ROSorterReplacement::operator()(const RODataReplacement& a, const RODataReplacement& b) const
{
    // Both halves are signed. A layering of 0x0003FFFF is layer -1 with order 3, and sorts ahead
    // of everything in layer 0.
    const int16_t layerA = int16_t(uint32_t(a.layering) & 0xFFFF), layerB = int16_t(uint32_t(b.layering) & 0xFFFF);
    if (layerA != layerB)
        return layerA < layerB;
    const int16_t orderA = int16_t(uint32_t(a.layering) >> 16), orderB = int16_t(uint32_t(b.layering) >> 16);
    if (orderA != orderB)
        return orderA < orderB;
    if (a.subShaderIndex != b.subShaderIndex)
        return a.subShaderIndex < b.subShaderIndex;
    // When just one distance is not a number, the other entry goes first. When both are, the
    // distance is passed over and the priority decides.
    const bool nanA = std::isnan(a.distance), nanB = std::isnan(b.distance);
    if (nanA != nanB)
        return nanB;
    if (!nanA && a.distance != b.distance)
        return a.distance > b.distance;
    // Compared as unsigned values, so a priority of -1 counts as 65535 and goes ahead of 5.
    return uint16_t(a.distanceSortPriority) > uint16_t(b.distanceSortPriority);
}

void RenderSceneShaderReplacement(const VisibleNodeList& nodes, Shader* shader, const std::string& tag)
{
    RenderSceneShaderReplacement(nodes, MakeReplaceData(shader, tag));
}

void RenderSceneShaderReplacement(const VisibleNodeList& nodes, const ShaderReplaceData& data)
{
    Matrix4x4f view;
    if (data.replacementShader == nullptr || !CurrentCameraView(view))
        return;
    ReplacementList list;
    // Only a starting capacity: 100 nodes reserve room for 25 pairs, and the list grows when more
    // are taken.
    list.reserve(nodes.size() >> 2);
    for (const VisibleNode& node : nodes)
    {
        if (node.renderer == nullptr)
            continue;
        // Measured once per node, so all materials of one renderer share the same distance.
        const float distance = ViewDepth(view, node.transformInfo.worldAABB.GetCenter());
        for (int i = 0; i < node.renderer->GetMaterialCount(); ++i)
            AppendPair(list, data, node, i, distance);
    }
    PerformRenderingReplacement(view, list);
}

void RenderSceneShaderReplacement(const RenderObjectDataContainer& records, Shader* shader, const std::string& tag)
{
    const ShaderReplaceData data = MakeReplaceData(shader, tag);
    Matrix4x4f view;
    if (shader == nullptr || !CurrentCameraView(view))
        return;
    ReplacementList list;
    list.reserve(records.size() >> 2);
    // A record stands for a single material slot, so it adds at most one pair. Its distance is
    // used as it was built, sorting fudge included, and may be a negated square instead of a view
    // depth; larger is nearer in both forms.
    for (const RenderObjectData& record : records)
        if (record.visibleNode != nullptr && record.visibleNode->renderer != nullptr)
            AppendPair(list, data, *record.visibleNode, record.sourceMaterialIndex, record.distance);
    PerformRenderingReplacement(view, list);
}
