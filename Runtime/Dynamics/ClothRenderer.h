#pragma once
// Draws the interactive cloth of its game object from the cloth's render
// arrays through one dynamic vertex buffer, refilled only when the kit has
// stepped, when a draw asks for channels not in the buffer yet, or when the
// device lost the buffer. The cloth's vertices are in world space, so the
// renderer draws with the identity. While no camera sees it, it can suspend
// its cloth. Main thread only.

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"

#include <cstdint>

class VBO;
namespace Tovix
{
class InteractiveCloth;
}

class ClothRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(ClothRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Channel bits, one per shader channel.
    enum
    {
        kChannelPosition = 1,
        kChannelNormal = 2,
        kChannelColor = 4,
        kChannelTexCoord0 = 8,
        kChannelTexCoord1 = 0x10,
        kChannelTangent = 0x20
    };

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void WillDestroyComponent() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // The device rebuild: the buffer goes with the old device and is made
    // again on the new one.
    void UnloadVBOFromGfxDevice();
    void ReloadVBOToGfxDevice();
    static void UnloadAllVBOs();
    static void ReloadAllVBOs();

    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    void SetPauseWhenNotVisible(bool pause) { m_PauseWhenNotVisible = pause; }
    bool IsSuspendedByVisibility() const { return m_SuspendedByVisibility; }
    uint32_t GetCachedChannels() const { return m_CachedChannels; }
    uint32_t GetDrawnIndexCount() const { return m_DrawnIndexCount; }
    uint32_t GetUnavailableChannels() const { return m_UnavailableChannels; }
    const AABB& GetClothAABB() const { return m_AABB; }
    VBO* GetVBO() const { return m_VBO; }

private:
    Tovix::InteractiveCloth* GetCloth() const;
    void CreateVBO();
    void UpdateClothVerticesFromPhysics(Tovix::InteractiveCloth& cloth);
    void UpdateAABB(Tovix::InteractiveCloth& cloth);
    void UpdateClothVBOImmediate(Tovix::InteractiveCloth& cloth, uint32_t requested);

    VBO* m_VBO;
    uint32_t m_CachedChannels;
    uint32_t m_UnavailableChannels;
    AABB m_AABB;
    bool m_PauseWhenNotVisible;
    bool m_SuspendedByVisibility;
    bool m_AABBDirty;
    uint32_t m_DrawnIndexCount; // as last uploaded with the vertices
    uint32_t m_DrawnVertexCount;
};
