#pragma once
// The component that carries one UI element's geometry (a vertex array, a
// colour, a material and texture, a mask switch) and hands it to the
// nearest canvas above it. It draws nothing: the canvas attaches its two
// handles to instruction slots while it rebuilds its list, and every change
// sets dirty bits and queues the renderer with the canvas manager, so that
// SyncDirtyElements writes only what changed before the canvas batches.
// A mask also owns two stencil materials: one that opens the mask for the
// elements below it and one that closes it after them. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Color.h"
#include "Runtime/UI/CanvasData.h"

#include <cstdint>

namespace Tovix
{
class Material;
class Texture;
}

namespace UI
{
class Canvas;
struct UIVertex;

class CanvasRenderer : public Tovix::Component
{
    REGISTER_DERIVED_CLASS(CanvasRenderer, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Which instructions a renderer has.
    enum SyncFlag
    {
        kSyncMain = 1,
        kSyncMaskEnd = 2
    };

    // What SyncDirtyElements still has to write.
    enum SyncType : std::uint16_t
    {
        kSyncWorldRect = 0x001,
        kSyncTransform = 0x002,
        kSyncBounds = 0x004,
        kSyncMaterial = 0x008,
        kSyncMaskMode = 0x010,
        kSyncVertexPointer = 0x020,
        kSyncColor = 0x040,
        kSyncInheritedAlpha = 0x080,
        kSyncDepth = 0x100,
        kSyncWhileInactive = 0x200,
        kSyncRebatch = 0x400
    };

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    void SetVertices(const UIVertex* vertices, int count);
    void SetVerticesNoSync(const UIVertex* vertices, int count);
    const UIVertex* GetVertices() const { return m_Vertices; }
    int GetVertexCount() const { return m_VertexCount; }
    void SetColor(const ColorRGBAf& color);
    ColorRGBAf GetColor() const { return m_Color; }
    void SetMaterial(Tovix::Material* material, Tovix::Texture* texture);
    Tovix::Material* GetMaterial() const;
    int GetMaterialID() const { return m_Material; }
    int GetTextureID() const { return m_Texture; }
    int GetMaskMaterialID() const { return m_MaskMaterial; }
    int GetUnmaskMaterialID() const { return m_UnmaskMaterial; }
    void SetIsMask(bool isMask);
    bool GetIsMask() const { return m_IsMask; }
    void Clear();

    // Attaches the main handle (or, for mode 2, the mask-end handle) when
    // the nearest canvas above is `canvas`; returns the canvas found.
    Canvas* AttachToCanvas(Canvas* canvas, MaskMode mode);
    void SyncDirtyElements();
    void SetNextTransformChangedTriggeredByCanvas() { m_NextTransformChangeFromCanvas = true; }
    void OnTransformChanged(int mask);
    void OnCanvasGroupChanged() { DirtySyncTypeFlagPreservingBatch(kSyncInheritedAlpha | kSyncRebatch); }
    void DirtySyncTypeFlag(int bits) { DirtySyncTypeFlagPreservingBatch(bits | kSyncRebatch); }
    void DirtySyncTypeFlagPreservingBatch(int bits);
    int GetDirtyFlags() const { return m_DirtyFlags; }
    int GetSyncFlag() const;

    void CreateMaskMaterials();
    void CleanupMaskMaterials();

    Canvas* GetCanvas() const { return m_Canvas; }
    CanvasHandle& GetHandle() { return m_Handle; }
    const CanvasHandle& GetHandle() const { return m_Handle; }
    CanvasHandle& GetMaskEndHandle() { return m_MaskEndHandle; }
    // The handle's slot; null while it is detached.
    static UIInstruction* InstructionOf(CanvasHandle& handle);

private:
    void Queue();
    void FindCanvas();
    // m_Canvas while it still exists (a canvas may go before its renderers).
    Canvas* LiveCanvas();
    bool IsCanvasPixelPerfect();
    void FreeVertices();
    void RetireVertices();
    void SyncInstruction(UIInstruction& instruction, CanvasData& data, bool main, float alpha);

    ColorRGBAf m_Color;
    UIVertex* m_Vertices;
    int m_VertexCount;
    // The array the instructions were last pointed at, kept alive after it
    // was replaced until the next vertex-pointer sync.
    UIVertex* m_RetiredVertices;
    const UIVertex* m_SyncedVertices;
    int m_Material;
    int m_MaskMaterial;
    int m_UnmaskMaterial;
    int m_Texture;
    std::uint16_t m_DirtyFlags;
    bool m_IsMask;
    bool m_NextTransformChangeFromCanvas;
    Canvas* m_Canvas;
    int m_CanvasInstanceID;
    CanvasHandle m_Handle;
    CanvasHandle m_MaskEndHandle;
};

template<class TransferFunction>
void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// Sets orderDirty on each parent canvas up to the first whose store holds
// an instruction.
void MarkParentCanvasDirtyAsNeeded(Canvas* canvas);
} // namespace UI
