/*
 * Holds one UI element's vertices, colour, material and texture, and copies what changed into the
 * drawing instructions of the canvas above it. Setters store the value, add bits to m_DirtyFlags
 * and queue the renderer with the canvas manager; SyncDirtyElements later writes the marked parts
 * and clears the bits. A mask can have two instructions, a main one and a mask-end one, each
 * reached through its own handle. Hierarchy changes mark the canvas data's order dirty instead.
 * Instructions share the vertex array by pointer, so a replaced array must outlive the sync that
 * swaps the pointer.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/UIVertex.h"

#include <cstring>

namespace UI
{
namespace
{
const ProfilerInformation kOnTransformChangedSample("CanvasRenderer.OnTransformChanged", kProfilerRender);
const ProfilerInformation kSyncTransformSample("CanvasRenderer.SyncTransform", kProfilerRender);
const ProfilerInformation kSyncWorldRectSample("CanvasRenderer.SyncWorldRect", kProfilerRender);

// What each trigger sets.
const int kAttachBits = 0x5FF;
const int kClearBits = 0x66D;
const int kSetVerticesBits = 0x425;
const int kSetColorBits = 0x440;
const int kMaterialBits = 0x408;
const int kOwnTransformBits = 0x403;
// Equal to kOwnTransformBits without 0x400: a move of the whole canvas leaves that bit out.
const int kCanvasMoveBits = 0x003;

void TransformChangedMessage(void* receiver, int, MessageData& data)
{
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(data.GetData<int>());
}

void CanvasGroupChangedMessage(void* receiver, int, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

// Null when the component has no game object; callers must handle that.
Transform* TransformOf(const Tovix::Component& component)
{
    Tovix::GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentTransform() : nullptr;
}

// Vertex arrays are allocated and freed under this one label, so both sides must ask for it here.
MemLabelId RendererLabel(const Object& object)
{
    return object.GetMemoryLabel();
}
} // namespace

CanvasRenderer::CanvasRenderer(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Color(1.0f, 1.0f, 1.0f, 1.0f), m_Vertices(nullptr), m_VertexCount(0),
      m_RetiredVertices(nullptr), m_SyncedVertices(nullptr), m_Material(0), m_MaskMaterial(0), m_UnmaskMaterial(0),
      m_Texture(0), m_DirtyFlags(0), m_IsMask(false), m_NextTransformChangeFromCanvas(false), m_Canvas(nullptr), m_CanvasInstanceID(0)
{
}

// The order matters. Detaching comes first so that no instruction refers to the arrays when they
// are freed. Clear queues the renderer again through its dirty bits, so it must run before the
// removal from the queue, or the manager would keep a pointer to a destroyed renderer.
CanvasRenderer::~CanvasRenderer()
{
    if (m_Handle.data != nullptr)
        RemoveCanvasRendererFromCanvas(&m_Handle, *m_Handle.data);
    if (m_MaskEndHandle.data != nullptr)
        RemoveCanvasRendererFromCanvas(&m_MaskEndHandle, *m_MaskEndHandle.data);
    Clear();
    if (CanvasManager* manager = GetCanvasManager())
        manager->RemoveDirtyRenderer(LiveCanvas(), this);
    // Nothing points at the arrays any more: the slots were detached.
    FreeVertices();
    if (m_RetiredVertices != nullptr)
        TOVIX_FREE(RendererLabel(*this), m_RetiredVertices);
    m_RetiredVertices = nullptr;
}

void CanvasRenderer::InitializeClass()
{
    // The transform message carries an int, the mask of what changed, which the handler passes on
    // to OnTransformChanged.
    Tovix::GameObject::RegisterMessageHandler(ClassID(CanvasRenderer), kTransformChanged, &TransformChangedMessage,
                                              kIntParameter);
    Tovix::GameObject::RegisterMessageHandler(ClassID(CanvasRenderer), kCanvasGroupChanged, &CanvasGroupChangedMessage,
                                              kNoParameter);
}

// ---- State ---------------------------------------------------------------------

void CanvasRenderer::Queue()
{
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddDirtyRenderer(LiveCanvas(), this);
}

Canvas* CanvasRenderer::LiveCanvas()
{
    // A destroyed canvas is detected by looking up its ID and comparing addresses, never by
    // reading through the old pointer. Code that uses m_Canvas after a possible destruction must
    // come through here first.
    if (m_Canvas != nullptr && Object::IDToPointer(m_CanvasInstanceID) != m_Canvas)
    {
        m_Canvas = nullptr;
        m_CanvasInstanceID = 0;
    }
    return m_Canvas;
}

// Bits add up until a sync clears them: a new colour (0x440) followed by new vertices (0x425)
// leaves 0x465, handled in one go.
void CanvasRenderer::DirtySyncTypeFlagPreservingBatch(int bits)
{
    m_DirtyFlags = std::uint16_t(m_DirtyFlags | bits);
    Queue();
}

// Tells which handles are attached; 0 means there is no instruction to write to.
int CanvasRenderer::GetSyncFlag() const
{
    return (m_Handle.data != nullptr ? kSyncMain : 0) | (m_MaskEndHandle.data != nullptr ? kSyncMaskEnd : 0);
}

void CanvasRenderer::RetireVertices()
{
    // An instruction may still point at the array until the next sync: keep
    // that one; arrays no instruction ever saw go at once.
    if (m_Vertices == nullptr)
        return;
    // Say A is synced and B, then C, replace it before the next sync. A is retired, B was never
    // seen and is freed at once, and the sync then frees A and records C. One retired slot is
    // therefore enough.
    if (m_Vertices == m_SyncedVertices && m_RetiredVertices == nullptr)
        m_RetiredVertices = m_Vertices;
    else
        TOVIX_FREE(RendererLabel(*this), m_Vertices);
    m_Vertices = nullptr;
}

void CanvasRenderer::FreeVertices()
{
    RetireVertices();
    m_VertexCount = 0;
}

// With an unchanged count the array is overwritten in place, so an instruction already pointing at
// it sees the new vertices before any sync. Going from 4 to 6 vertices retires the old array and
// allocates a new one. A null source sizes the array without filling it. `vertices` must not point
// into the renderer's own array when the count changes, as that array may be freed before the
// copy.
void CanvasRenderer::SetVerticesNoSync(const UIVertex* vertices, int count)
{
    if (count < 0)
        count = 0;
    if (count != m_VertexCount)
    {
        RetireVertices();
        if (count != 0)
            m_Vertices = static_cast<UIVertex*>(
                malloc_internal(size_t(count) * sizeof(UIVertex), 16, RendererLabel(*this), 0, __FILE__, __LINE__));
        m_VertexCount = count;
    }
    if (m_Vertices != nullptr && vertices != nullptr)
        std::memcpy(static_cast<void*>(m_Vertices), vertices, size_t(count) * sizeof(UIVertex));
}

void CanvasRenderer::SetVertices(const UIVertex* vertices, int count)
{
    SetVerticesNoSync(vertices, count);
    DirtySyncTypeFlagPreservingBatch(kSetVerticesBits);
}

// There is no test for an equal colour, so each call queues a sync.
void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    DirtySyncTypeFlagPreservingBatch(kSetColorBits);
}

// Both assets are kept as instance IDs, with 0 for none, so a destroyed one leaves no dangling
// pointer and comparing IDs is enough to spot a change.
void CanvasRenderer::SetMaterial(Tovix::Material* material, Tovix::Texture* texture)
{
    const int materialID = material != nullptr ? material->GetInstanceID() : 0;
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    const bool materialChanged = materialID != m_Material;
    const bool textureChanged = textureID != m_Texture;
    m_Material = materialID;
    if (materialChanged)
    {
        // The mask materials are copies of the old material, so they are replaced before the sync
        // that hands their IDs to the instructions. m_Material must already hold the new ID,
        // because CreateMaskMaterials reads it.
        CleanupMaskMaterials();
        if (m_IsMask)
            CreateMaskMaterials();
    }
    m_Texture = textureID;
    if (materialChanged || textureChanged)
        DirtySyncTypeFlagPreservingBatch(kMaterialBits);
}

Tovix::Material* CanvasRenderer::GetMaterial() const
{
    return PPtr<Tovix::Material>(m_Material);
}

void CanvasRenderer::SetIsMask(bool isMask)
{
    if (isMask == m_IsMask)
        return;
    m_IsMask = isMask;
    if (isMask)
        CreateMaskMaterials();
    else
        CleanupMaskMaterials();
    // Becoming a mask or ceasing to be one changes whether a mask-end instruction is needed, so it
    // is treated like a change of sibling order, which marks the canvas data's order dirty.
    OnTransformChanged(kSiblingOrderChanged);
    DirtySyncTypeFlagPreservingBatch(kMaterialBits);
}

// Resets the contents but not the mask switch or the attachment. For a mask the material ID is
// already 0 when CreateMaskMaterials runs, so it finds no source and both mask IDs stay 0.
void CanvasRenderer::Clear()
{
    if (m_VertexCount != 0)
        FreeVertices();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    const bool hadMaterial = m_Material != 0;
    m_Material = 0;
    if (hadMaterial)
    {
        CleanupMaskMaterials();
        if (m_IsMask)
            CreateMaskMaterials();
    }
    m_Texture = 0;
    DirtySyncTypeFlagPreservingBatch(kClearBits);
}

// ---- Canvas --------------------------------------------------------------------

void CanvasRenderer::FindCanvas()
{
    m_Canvas = FindCanvasInParents(TransformOf(*this));
    m_CanvasInstanceID = m_Canvas != nullptr ? m_Canvas->GetInstanceID() : 0;
}

bool CanvasRenderer::IsCanvasPixelPerfect()
{
    // LiveCanvas must be asked first: it nulls m_Canvas if the canvas is gone, and the later tests
    // read m_Canvas directly.
    return LiveCanvas() != nullptr && m_Canvas->GetRenderMode() != Canvas::kWorldSpace && m_Canvas->GetPixelPerfect();
}

// Attaches only if `canvas` is the one found by searching the parents anew. Otherwise no handle is
// touched, and the returned pointer tells the caller which canvas was found instead, or null.
// `mode` chooses between the main and the mask-end handle.
Canvas* CanvasRenderer::AttachToCanvas(Canvas* canvas, MaskMode mode)
{
    FindCanvas();
    if (m_Canvas != nullptr && m_Canvas == canvas)
    {
        CanvasHandle& handle = (mode & kMaskModeMaskEnd) ? m_MaskEndHandle : m_Handle;
        AddCanvasRendererToCanvas(&handle, canvas->GetCanvasData());
        // The instruction behind a newly attached handle holds nothing of this renderer yet, so
        // the widest set of bits is raised.
        DirtySyncTypeFlagPreservingBatch(kAttachBits);
    }
    return m_Canvas;
}

// Null for a detached handle or an index outside the list. The pointer leads into a vector and
// must not be kept across a change of that list.
UIInstruction* CanvasRenderer::InstructionOf(CanvasHandle& handle)
{
    if (handle.data == nullptr || handle.instructionIndex < 0 || size_t(handle.instructionIndex) >= handle.data->instructions.size())
        return nullptr;
    return &handle.data->instructions[size_t(handle.instructionIndex)];
}

// Marks the parents upwards and stops after the first that has instructions. With parents P1
// (empty), P2 (has some) and P3, P1 and P2 are marked and P3 is not. The canvas passed in is not
// marked, so callers do that themselves.
void MarkParentCanvasDirtyAsNeeded(Canvas* canvas)
{
    for (Canvas* parent = canvas != nullptr ? canvas->GetParentCanvas() : nullptr; parent != nullptr;
         parent = parent->GetParentCanvas())
    {
        parent->GetCanvasData().orderDirty = true;
        if (!parent->GetCanvasData().instructions.empty())
            return;
    }
}

void CanvasRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Tovix::GameObject* go = GetGameObjectPtr();
    // An attached renderer and one read from disk are left alone here; the rest announce
    // themselves by marking the canvas's order dirty.
    if (go == nullptr || !go->IsActive() || m_Handle.data != nullptr || (mode & kDidLoadFromDisk))
        return;
    FindCanvas();
    if (m_Canvas != nullptr)
    {
        m_Canvas->GetCanvasData().orderDirty = true;
        MarkParentCanvasDirtyAsNeeded(m_Canvas);
    }
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Handle.data != nullptr)
        m_Handle.data->orderDirty = true;
}

// Sorts a change into three outcomes: a cheap update when the whole canvas moved, a dirty order
// when parent or sibling position changed, and otherwise the renderer's own transform bits.
// Pixel-perfect canvases do not get the cheap way and also tell scripts about moves.
void CanvasRenderer::OnTransformChanged(int mask)
{
    ProfilerScope sample(kOnTransformChangedSample, this);
    if (m_NextTransformChangeFromCanvas)
    {
        // Cleared by the first change that arrives, even if that change then takes the long way
        // below.
        m_NextTransformChangeFromCanvas = false;
        if ((mask & kChangedByAncestor) && !IsCanvasPixelPerfect())
        {
            DirtySyncTypeFlagPreservingBatch(kCanvasMoveBits);
            return;
        }
    }
    if (mask & kParentingChanged)
    {
        // Must come before FindCanvas overwrites m_Canvas, or the old canvas's queue would keep
        // this renderer.
        if (CanvasManager* manager = GetCanvasManager())
            manager->RemoveDirtyRenderer(LiveCanvas(), this);
        FindCanvas();
        if (m_Canvas != nullptr)
        {
            m_Canvas->GetCanvasData().orderDirty = true;
            // The handle may still belong to the canvas the renderer has left; the order of both
            // is now out of date.
            if (m_Handle.data != nullptr && m_Handle.data != &m_Canvas->GetCanvasData())
                m_Handle.data->orderDirty = true;
            MarkParentCanvasDirtyAsNeeded(m_Canvas);
        }
        else if (m_Handle.data != nullptr)
            m_Handle.data->orderDirty = true;
    }
    if ((mask & kSiblingOrderChanged) && m_Handle.data != nullptr)
        m_Handle.data->orderDirty = true;
    if ((mask & (kPositionChanged | kRotationChanged | kScaleChanged)) && IsCanvasPixelPerfect())
        if (Tovix::GameObject* go = GetGameObjectPtr())
        {
            // The scripts told may destroy this renderer or its game object.
            const int selfID = GetInstanceID();
            MessageData data;
            go->SendMessageAny(kOnRectTransformDimensionsChange, data);
            // No member may be read after this point if the renderer is gone.
            if (Object::IDToPointer(selfID) != this)
                return;
        }
    // With the order already dirty no bits are raised: attaching again sets 0x5FF, which includes
    // the 0x403 used here.
    if (m_Handle.data == nullptr || !m_Handle.data->orderDirty)
        DirtySyncTypeFlagPreservingBatch(kOwnTransformBits);
}

// ---- Synchronising -------------------------------------------------------------

void CanvasRenderer::SyncInstruction(UIInstruction& instruction, CanvasData& data, bool main, float alpha)
{
    // The steps feed each other, so their order is fixed: the vertex pointer before the bounds,
    // transform and bounds before the rectangle, and the mask mode before the material. Most steps
    // mark the canvas data dirty outright; transform and rectangle do so only together with
    // kSyncRebatch, so a move of the whole canvas can update positions without it.
    const int flags = m_DirtyFlags;
    const bool rebatch = (flags & kSyncRebatch) != 0;
    if (flags & kSyncDepth)
    {
        // The mask-end instruction takes the index of the main one, not its own, and -1 when there
        // is no main instruction.
        instruction.sortIndex = main ? m_Handle.instructionIndex : (m_Handle.data != nullptr ? m_Handle.instructionIndex : -1);
        data.dirty = true;
    }
    if (flags & kSyncTransform)
    {
        ProfilerScope sample(kSyncTransformSample, this);
        if (rebatch)
            data.dirty = true;
        Matrix4x4f localToWorld;
        if (Transform* own = TransformOf(*this))
            own->CalculateTransformMatrix(localToWorld);
        else
            localToWorld = Matrix4x4f::identity;
        // Combines the two into a transform from the element's space to the canvas's space, so it
        // goes stale when either side moves.
        MultiplyMatrices3x4(data.worldToCanvas, localToWorld, instruction.transform);
    }
    if (flags & kSyncVertexPointer)
    {
        data.dirty = true;
        // The array is shared, not copied, which is why RetireVertices holds a replaced one back.
        instruction.vertices = m_Vertices;
        instruction.vertexCount = m_VertexCount;
    }
    if (flags & kSyncBounds)
    {
        data.dirty = true;
        // Reads the instruction's vertices, so the pointer step must have run. With no vertices
        // the box stays as constructed.
        MinMaxAABB box;
        for (int i = 0; i < instruction.vertexCount; ++i)
            box.Encapsulate(instruction.vertices[i].position);
        instruction.localBounds = box;
    }
    if (flags & kSyncWorldRect)
    {
        ProfilerScope sample(kSyncWorldRectSample, this);
        if (rebatch)
            data.dirty = true;
        const MinMaxAABB& b = instruction.localBounds;
        AABB world;
        TransformAABBSlow(MinMaxToAABB(b), instruction.transform, world);
        const Vector3f& c = world.GetCenter();
        const Vector3f& e = world.GetExtent();
        // Stored as lowest corner, width and height: centre (50, 20) with extent (10, 5) gives 40,
        // 15, 20, 10.
        instruction.canvasRect[0] = c.x - e.x;
        instruction.canvasRect[1] = c.y - e.y;
        instruction.canvasRect[2] = (c.x + e.x) - (c.x - e.x);
        instruction.canvasRect[3] = (c.y + e.y) - (c.y - e.y);
    }
    if (flags & kSyncMaskMode)
    {
        data.dirty = true;
        instruction.maskMode = main ? (m_IsMask ? kMaskModeMask : kMaskModeElement) : kMaskModeMaskEnd;
    }
    if (flags & kSyncColor)
    {
        data.dirty = true;
        instruction.color = m_Color;
    }
    if (flags & kSyncInheritedAlpha)
    {
        data.dirty = true;
        instruction.inheritedAlpha = alpha;
    }
    if (flags & kSyncMaterial)
    {
        data.dirty = true;
        // Decided by the instruction's own mask mode, set just above or by an earlier sync, so
        // main and mask-end instructions of one renderer end up with different materials.
        instruction.material = instruction.maskMode == kMaskModeMaskEnd ? m_UnmaskMaterial
                               : instruction.maskMode == kMaskModeMask  ? m_MaskMaterial
                                                                        : m_Material;
        instruction.texture = m_Texture;
    }
}

void CanvasRenderer::SyncDirtyElements()
{
    const int which = GetSyncFlag();
    // Returning here keeps the bits, so changes made while detached are applied once an
    // instruction exists. The same goes for the inactive case below.
    if (m_DirtyFlags == 0 || which == 0)
        return;
    Tovix::GameObject* go = GetGameObjectPtr();
    if ((go == nullptr || !go->IsActive()) && !(m_DirtyFlags & kSyncWhileInactive))
        return;
    // Worked out once and shared by both instructions, and only when the bit asks for it, as the
    // search through the parents has a cost.
    float alpha = 1.0f;
    if (m_DirtyFlags & kSyncInheritedAlpha)
    {
        Canvas* canvas = LiveCanvas();
        alpha = CalculateNestedAlpha(TransformOf(*this), canvas != nullptr ? TransformOf(*canvas) : nullptr, 1.0f);
    }
    // Both instructions take the pointer of this sync: the replaced array is
    // no longer seen by anyone once they do.
    const bool pointerSync = (m_DirtyFlags & kSyncVertexPointer) != 0;
    if (UIInstruction* main = (which & kSyncMain) ? InstructionOf(m_Handle) : nullptr)
        SyncInstruction(*main, *m_Handle.data, true, alpha);
    if (UIInstruction* end = (which & kSyncMaskEnd) ? InstructionOf(m_MaskEndHandle) : nullptr)
        SyncInstruction(*end, *m_MaskEndHandle.data, false, alpha);
    if (pointerSync)
    {
        // Must follow both SyncInstruction calls: until then an instruction may still point at the
        // retired array.
        if (m_RetiredVertices != nullptr)
            TOVIX_FREE(RendererLabel(*this), m_RetiredVertices);
        m_RetiredVertices = nullptr;
        // Remembers which array the instructions now see, so that RetireVertices can tell it from
        // one that may be freed at once.
        m_SyncedVertices = m_Vertices;
    }
    m_DirtyFlags = 0;
}

// ---- Mask materials ------------------------------------------------------------

void CanvasRenderer::CreateMaskMaterials()
{
    Tovix::Material* source = GetMaterial();
    if (source == nullptr)
        return;
    const Tessaline::FastPropertyName stencil = Tessaline::MakeFastPropertyName("_Stencil");
    const Tessaline::FastPropertyName stencilOp = Tessaline::MakeFastPropertyName("_StencilOp");
    const Tessaline::FastPropertyName readMask = Tessaline::MakeFastPropertyName("_StencilReadMask");
    const Tessaline::FastPropertyName writeMask = Tessaline::MakeFastPropertyName("_StencilWriteMask");
    const Tessaline::FastPropertyName colorMask = Tessaline::MakeFastPropertyName("_ColorMask");
    const int kHideAndDontSave = 13;

    // The value read next is used only under this flag; a material without the property gets no
    // stencil reference or masks from it.
    const bool hasStencil = source->HasProperty(stencil);
    const float value = source->GetFloat(stencil);
    // Saturated and widened: a script may set any float, and s + 1 must not wrap.
    const long long s = FloatToIntSaturated(value);
    // Each nesting level adds the next bit. For s = 0 the reference is 1 and the write mask 1; for
    // s = 1 they are 3 and 2; for s = 3 they are 7 and 4.
    const float reference = float(s | (s + 1));

    Tovix::Material* mask = Tovix::Material::CreateMaterial(*source, kHideAndDontSave);
    if (source->HasProperty(stencilOp))
        mask->SetFloat(stencilOp, 2.0f);
    // The mask reads just the bits of the masks around it: with s = 1 it compares bit 1 and writes
    // bit 2.
    if (source->HasProperty(readMask) && hasStencil)
        mask->SetFloat(readMask, value);
    if (source->HasProperty(writeMask) && hasStencil)
        mask->SetFloat(writeMask, float(s + 1));
    if (hasStencil)
        mask->SetFloat(stencil, reference);
    m_MaskMaterial = mask->GetInstanceID();

    Tovix::Material* unmask = Tovix::Material::CreateMaterial(*source, kHideAndDontSave);
    unmask->SetFloat(stencilOp, 1.0f);
    unmask->SetFloat(colorMask, 0.0f);
    // Unlike the mask, this copy reads the whole reference, its own bit included: with s = 1 it
    // compares 3 and writes 2, so the bits of outer masks are not written.
    if (source->HasProperty(readMask) && hasStencil)
        unmask->SetFloat(readMask, reference);
    if (source->HasProperty(writeMask) && hasStencil)
        unmask->SetFloat(writeMask, float(s + 1));
    if (hasStencil)
        unmask->SetFloat(stencil, reference);
    m_UnmaskMaterial = unmask->GetInstanceID();
}

// Destroys the two copies this renderer made, never the source material. IDs of 0 or of copies
// already gone find nothing and are skipped, so calling it twice does no harm.
void CanvasRenderer::CleanupMaskMaterials()
{
    for (int id : {m_MaskMaterial, m_UnmaskMaterial})
        if (Tovix::Material* material = PPtr<Tovix::Material>(id))
            DestroySingleObject(material);
    m_MaskMaterial = 0;
    m_UnmaskMaterial = 0;
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasRenderer)
} // namespace UI

using UI::CanvasRenderer;
IMPLEMENT_CLASS_HAS_INIT(CanvasRenderer)
