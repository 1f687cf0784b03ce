/*
 * Draws glowing discs for halo components as one triangle strip per camera. Each Halo pushes its
 * position, colour, size and layer bit through a HaloEntryHandle into the HaloManager's flat list,
 * and pushes again when its transform changes or a level loads. The handle also remembers which
 * manager issued it, so an entry is neither updated nor deleted in a different one.
 * RenderRenderable moves the entries into view space, drops those that are too near or on unseen
 * layers, and draws the rest.
 */
#include "Runtime/Camera/Halo.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/InternalMaterial.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Shaders/VBO.h"

#include <algorithm>

namespace
{
ProfilerInformation gHaloRenderProfile("Halo.Render", kProfilerRender);
ProfilerInformation gSubmitVBOProfileHalo("Mesh.SubmitVBO", kProfilerRender);

const int kCompactViewMetaFlag = 2048;
const int kHaloQueue = 3000;
// One leading centre, nine ring points each with a centre before it, and two closing centres: 1 +
// 18 + 2 = 21. WriteHalo must write exactly this many.
const int kVerticesPerHalo = 21;
// Position, colour and first texture coordinate.
const uint32_t kHaloChannelMask = 1 | 4 | 8;

struct HaloVertex
{
    // Written straight into the chunk, so the field order has to match the channels in
    // kHaloChannelMask.
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};

int gHaloMaterialID = 0;

// The handlers are registered for the Halo class, which is what makes the cast from the untyped
// receiver valid.
void OnHaloTransformChanged(void* receiver, int, MessageData&)
{
    static_cast<Halo*>(receiver)->TransformChanged();
}

void OnHaloLevelWasLoaded(void* receiver, int, MessageData&)
{
    static_cast<Halo*>(receiver)->LevelWasLoaded();
}

// Full colour from two radii in front of the eye, fading to nothing at one.
ColorRGBA32 FadedColor(ColorRGBA32 color, float depth, float radius)
{
    // The caller has dropped halos with depth above -radius, which keeps s between 1 and 256;
    // nearer ones would make it negative.
    if (depth > -2.0f * radius)
    {
        // Fixed-point scale where 256 is full colour. Radius 2 at depth -3 gives 128 + 1 = 129, so
        // a channel of 200 becomes 200 * 129 >> 8 = 100. At depth -2, s is 1 and the shift takes
        // every channel to 0.
        const int s = int(255.0f * (-depth / radius) - 255.0f + 0.5f) + 1;
        color = ColorRGBA32(uint8_t((color.r * s) >> 8), uint8_t((color.g * s) >> 8), uint8_t((color.b * s) >> 8),
                            uint8_t((color.a * s) >> 8));
    }
    if (gGraphicsCaps.needsToSwizzleVertexColors)
        std::swap(color.r, color.b);
    return color;
}

// A fan around the centre as one strip; the doubled centres at both ends
// join consecutive halos with degenerate triangles.
HaloVertex* WriteHalo(HaloVertex* out, const Vector3f& p, float r, ColorRGBA32 color)
{
    // The outline of a square; the first point is repeated at the end to close the fan.
    static const float kRing[9][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    // The centre is pulled towards the eye by a third of the radius, as view-space z grows towards
    // the viewer.
    const HaloVertex centre = {Vector3f(p.x, p.y, p.z + 0.333f * r), color, 0.5f, 0.5f};
    *out++ = centre;
    // Putting the centre before each ring point makes every second triangle degenerate; the others
    // join two neighbouring ring points to the centre, eight in all.
    for (const auto& ring : kRing)
    {
        *out++ = centre;
        // Offsets from -r to r map to texture coordinates from 0 to 1, with the centre at 0.5.
        const float dx = ring[0] * r, dy = ring[1] * r;
        *out++ = {Vector3f(p.x + dx, p.y + dy, p.z), color, 0.5f + dx / (2.0f * r), 0.5f + dy / (2.0f * r)};
    }
    *out++ = centre;
    *out++ = centre;
    return out;
}
} // namespace

// ---- HaloManager

HaloManager::HaloManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

HaloManager::~HaloManager()
{
    // The render manager must not call a destroyed object. It may itself be gone by now, hence the
    // test.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(this);
}

void HaloManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        // Awoken again, it keeps one registration.
        manager->RemoveCameraRenderable(this);
        manager->AddCameraRenderable(this, kHaloQueue);
    }
}

// Handles start at 1, which leaves 0 to mean no entry. New entries go to the end and erasing keeps
// the order, so the last handle is the highest: after 1, 2, 5 comes 6.
int HaloManager::AddHalo()
{
    Halo halo;
    halo.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(halo);
    return halo.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, unsigned layers)
{
    // An unknown handle changes nothing.
    for (Halo& halo : m_Halos)
        if (halo.handle == handle)
        {
            halo.position = position;
            halo.color = color;
            halo.size = size;
            halo.layers = layers;
            return;
        }
}

void HaloManager::DeleteHalo(int handle)
{
    for (auto it = m_Halos.begin(); it != m_Halos.end(); ++it)
        if (it->handle == handle)
        {
            m_Halos.erase(it);
            // The erase has invalidated the iterator, so the loop must not go on.
            return;
        }
}

void HaloManager::RenderRenderable(const CullResults& cullResults)
{
    if (m_Halos.empty() || cullResults.shaderReplaceData.replacementShader != nullptr)
        return;
    Tovix::Material* material = LoadHaloMaterial();
    if (material == nullptr)
        return;
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return;
    ProfilerScope sample(gHaloRenderProfile, this);

    // The limit applies to the list before culling, so entries past it are not drawn even when
    // earlier ones are dropped.
    const size_t count = std::min<size_t>(m_Halos.size(), kMaxDrawnHalos);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vb = nullptr;
    void* ib = nullptr;
    // Room is reserved as if every halo were visible; the real number is known only after the
    // loop.
    if (!vbo.GetChunk(kHaloChannelMask, uint32_t(kVerticesPerHalo * count), 0, DynamicVBO::kDrawTriangleStrip, &vb, &ib) || vb == nullptr)
        return;
    const uint32_t cullingMask = camera->GetCullingMask();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    HaloVertex* begin = static_cast<HaloVertex*>(vb);
    HaloVertex* out = begin;
    for (size_t i = 0; i < count; ++i)
    {
        const Halo& halo = m_Halos[i];
        const Vector3f p = worldToCamera.MultiplyPoint3(halo.position);
        const float r = halo.size;
        // A halo without a positive size has nothing to draw (its texture
        // coordinates would divide by 0), and a negative one would turn the
        // in-front test around.
        if (!(r > 0.0f) || p.z > -r || (halo.layers & cullingMask) == 0)
            continue;
        out = WriteHalo(out, p, r, FadedColor(halo.color, p.z, r));
    }
    // Only the written vertices are handed back: with 10 halos and 4 dropped, 210 were reserved
    // and 126 are used.
    vbo.ReleaseChunk(uint32_t(out - begin), 0);

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The vertices are already in view space. The matrices are put back below whether or not the
    // pass could be set.
    device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
    if (const ChannelAssigns* channels = material->SetPassWithShader(0, material->GetShader(), 0))
    {
        ProfilerScope submit(gSubmitVBOProfileHalo, this);
        vbo.DrawChunk(*channels);
        GPUProfiler::GPUTimeSample();
    }
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

HaloManager* GetHaloManagerPtr()
{
    // An empty slot or an object of another type gives null, so callers must test the result.
    return dynamic_cast<HaloManager*>(GetManagerPtrFromContext(ManagerContext::kHaloManager));
}

Tovix::Material* LoadHaloMaterial()
{
    // Made again when the project's shader is another than the one it was made for.
    return GetInternalMaterial("Hidden/Internal-Halo", gHaloMaterialID);
}

// ---- Halo

Halo::Halo(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Color(128, 128, 128, 255)
    , m_Size(5.0f)
{
}

Halo::~Halo()
{
    // Destroyed without leaving its manager first: no entry outlives it.
    m_Entry.Release();
}

void Halo::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(Halo), kTransformChanged, &OnHaloTransformChanged, kIntParameter);
    Tovix::GameObject::RegisterMessageHandler(ClassID(Halo), kLevelWasLoaded, &OnHaloLevelWasLoaded, kIntParameter);
}

void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

template<class TransferFunction>
void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color", kCompactViewMetaFlag);
    transfer.Transfer(m_Size, "m_Size", kCompactViewMetaFlag);
}

void Halo::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading refreshes an entry that is already held but does not create one; that is left to
    // AddToManager. A mode with its lowest bit set skips the refresh.
    if (m_Entry.IsHeld() && (int(mode) & 1) == 0)
        PushToManager();
    // Asked for here so that the material is made before the first draw needs it.
    LoadHaloMaterial();
}

void Halo::AddToManager()
{
    // Releasing first means that adding twice still leaves one entry.
    m_Entry.Release();
    PushToManager();
}

void Halo::RemoveFromManager()
{
    m_Entry.Release();
}

void Halo::TransformChanged()
{
    if (m_Entry.IsHeld())
        PushToManager();
}

void Halo::LevelWasLoaded()
{
    // If the manager is another object after the load, this push creates the entry in the new one.
    if (m_Entry.IsHeld())
        PushToManager();
}

void Halo::PushToManager()
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    // The layer number becomes a mask bit to match the camera's culling mask: layer 5 gives 32.
    m_Entry.Push(go->GetTransform().GetPosition(), m_Color, m_Size, 1u << go->GetLayer());
}

// ---- HaloEntryHandle

void HaloEntryHandle::Push(const Vector3f& position, const ColorRGBA32& color, float size, unsigned layers)
{
    HaloManager* manager = GetHaloManagerPtr();
    if (manager == nullptr)
        return;
    // A handle from another manager could match a stranger's entry in this one, so a changed
    // instance ID leads to a new entry.
    if (m_Handle == 0 || m_ManagerInstanceID != manager->GetInstanceID())
    {
        m_Handle = manager->AddHalo();
        m_ManagerInstanceID = manager->GetInstanceID();
    }
    manager->UpdateHalo(m_Handle, position, color, size, layers);
}

void HaloEntryHandle::Release()
{
    // GetHandle gives 0 when the issuing manager is gone or replaced. A nonzero result therefore
    // also proves that the manager pointer used next is not null.
    if (m_Handle != 0 && GetHandle() != 0)
        GetHaloManagerPtr()->DeleteHalo(m_Handle);
    // Cleared in every case, so a second Release does nothing and the next Push adds a new entry.
    m_Handle = 0;
    m_ManagerInstanceID = 0;
}

int HaloEntryHandle::GetHandle() const
{
    const HaloManager* manager = GetHaloManagerPtr();
    return manager != nullptr && m_ManagerInstanceID == manager->GetInstanceID() ? m_Handle : 0;
}

// ---- HaloLayer

HaloLayer::HaloLayer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

HaloLayer::~HaloLayer()
{
}

IMPLEMENT_CLASS(HaloManager)
IMPLEMENT_OBJECT_SERIALIZE(Halo)
IMPLEMENT_CLASS_HAS_INIT(Halo)
IMPLEMENT_CLASS(HaloLayer)
