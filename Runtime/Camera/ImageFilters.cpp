/*
 * Runs a camera's lists of full-screen effects over its rendered image and draws the quads that
 * copy or filter one texture into another. Prepare borrows two pool textures, DoRender for the
 * after-opaque list reads the first, and a later DoRender for the final list delivers the image
 * and returns both. Within a pass, source and destination swap roles from filter to filter. The
 * pass publishes its first source and last destination in module statics, which
 * GetDestRenderTargetSurfaces reads while a filter runs, so a blit made inside a callback can bind
 * the scene's depth without being told of it.
 */
#include "Runtime/Camera/ImageFilters.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/CulledObjectDestruction.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/InternalMaterial.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// The post-processing section of the GPU profiler.
const int32_t kGPUSectionPostProcess = 6;
// The usage mode of texture data padded inside a larger device texture.
const int kTexUsagePaddedData = 6;

// Raised only around a single filter's step. While it is down, GetDestRenderTargetSurfaces ignores
// the two pointers below and gives every texture its own depth.
bool s_InsideFilterChain = false;
RenderTexture* s_CurrentSrcRT = nullptr;
RenderTexture* s_CurrentFinalRT = nullptr;
// Held by ID: a material destroyed with every object (level change, tests)
// is made again instead of dangling.
int s_BlitMaterialID = 0;
// Never cleared again, so a camera that calls Prepare each frame on an unsupported device reports
// the error once.
bool s_ErrorShown = false;

ProfilerInformation gImageFxProfile("Camera.ImageEffects", kProfilerRender);

ProfilerInformation gGraphicsBlitProfile("Graphics.Blit", kProfilerRender);

Tessaline::FastPropertyName PropertyName(const char* text)
{
    return Tessaline::MakeFastPropertyName(text);
}

// Prepare and DoRender both ask this, so where it fails no intermediates are acquired and no pass
// runs.
bool CanUseImageFilters()
{
    return gGraphicsCaps.npotRT != 0 && RenderTexture::IsEnabled();
}

bool IsLinear()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

// Where a filter list goes: its components' places on their game object.
int ComponentIndex(const ImageFilter& filter)
{
    // A filter without a component, or whose object is no component on a game object, counts as
    // place -1 and so sorts ahead of all that have a place.
    if (filter.component == nullptr || !filter.component->IsDerivedFrom<Tovix::Component>())
        return -1;
    const Tovix::Component* component = static_cast<const Tovix::Component*>(filter.component);
    const Tovix::GameObject* go = component->GetGameObjectPtr();
    return go != nullptr ? go->GetComponentIndex(component) : -1;
}

bool IsBackBuffer(const RenderSurfaceHandle& surface)
{
    return surface.IsValid() && surface.object->backBuffer;
}

// Begins a device frame when the caller is outside one, and ends it again.
class ScopedDeviceFrame
{
public:
    // Whether the frame is ours is decided once, here. A blit made inside a running frame
    // therefore leaves that frame open for its caller.
    explicit ScopedDeviceFrame(GfxDevice& device) : m_Device(device), m_Began(!device.IsInsideFrame())
    {
        if (!m_Began)
            return;
        m_Device.BeginFrame();
        m_Device.IsValidState();
    }
    ~ScopedDeviceFrame()
    {
        if (m_Began)
            m_Device.EndFrame();
    }
    // A copy would end the same device frame a second time.
    ScopedDeviceFrame(const ScopedDeviceFrame&) = delete;
    ScopedDeviceFrame& operator=(const ScopedDeviceFrame&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Began;
};

// The sRGB write state is set after the bind because it depends on the destination; pass flag 2
// goes along when the target active before was multisampled.
void BindBlitTarget(RenderTexture* dest, bool msaa)
{
    RenderSurfaceHandle color, depth;
    GetDestRenderTargetSurfaces(dest, color, depth);
    RenderTexture* textures[1] = {dest};
    RenderTexture::SetActive(1, &color, depth, textures, 0, kCubeFaceUnknown, msaa ? 2u : 0u);
    RenderTexture::FindAndSetSRGBWrite(dest);
}

// Reads whatever is bound now, so callers must ask before they bind their own destination. The
// screen, a null active texture, counts as not multisampled.
bool ActiveTargetIsMultisampled()
{
    RenderTexture* active = RenderTexture::GetActive();
    return active != nullptr && active->GetAntiAliasing() > 1;
}

// Overwrites the device's matrices; both callers hold a DeviceMVPMatricesState first so that the
// scene's matrices come back.
void LoadBlitMatrices(GfxDevice& device)
{
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
}

const int kMaxMultiTapSets = 32;

// Without a source (null offsets) every set runs over the plain corners.
void DrawMultiTapQuad(GfxDevice& device, int count, const Vector2f* offsets, bool flipped, float width, float height)
{
    static const float kCorners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const float sign = flipped ? -1.0f : 1.0f;
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    for (const auto& corner : kCorners)
    {
        const float x = corner[0];
        // For a flipped source the corner at y 0 samples v 1 and the corner at y 1 samples v 0;
        // the vertices themselves stay where they are.
        const float y = flipped ? 1.0f - corner[1] : corner[1];
        for (int i = 0; i < count; ++i)
        {
            // Offsets come in texels and are turned into texture coordinates: 2 texels across a
            // source 256 wide move u by 0.0078125. The vertical step changes sign with a flipped
            // source, so a tap keeps its direction in the image.
            const float du = offsets != nullptr ? offsets[i].x / width : 0.0f;
            const float dv = offsets != nullptr ? sign * offsets[i].y / height : 0.0f;
            device.ImmediateTexCoord(i, x + du, y + dv, 0.0f);
        }
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
    gpu_time_sample();
}
} // namespace

// ---- Filter lists

ImageFilters::~ImageFilters()
{
    ReleaseToPool(m_TargetBeforeOpaque);
    ReleaseToPool(m_TargetAfterOpaque);
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    // The scan runs from the back and stops at the first entry placed at or before the new one.
    // With places 0, 2, 2, 5 a new filter at place 2 stops at the second 2 and goes in at position
    // 3; if nothing stands at or before it, it goes to the front. Places are looked up on each
    // add, not stored.
    std::vector<ImageFilter>& list = filter.afterOpaque ? m_AfterOpaque : m_AfterEverything;
    const int index = ComponentIndex(filter);
    size_t at = 0;
    for (size_t i = list.size(); i-- > 0;)
    {
        if (ComponentIndex(list[i]) <= index)
        {
            at = i + 1;
            break;
        }
    }
    list.insert(list.begin() + ptrdiff_t(at), filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    // Equality ignores the after-opaque flag, so the flag of the filter passed in cannot tell
    // which list holds the entry and both are searched.
    m_AfterOpaque.erase(std::remove(m_AfterOpaque.begin(), m_AfterOpaque.end(), filter), m_AfterOpaque.end());
    m_AfterEverything.erase(std::remove(m_AfterEverything.begin(), m_AfterEverything.end(), filter), m_AfterEverything.end());
}

// ---- Intermediate targets

RenderTexture* GetTemporaryRT(bool depth, bool hdr, bool linear, int antiAliasing, bool halfWidth, bool halfHeight)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const RenderTextureFormat format = hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    // Only low-range textures in linear colour space ask for sRGB conversion; a high-range one is
    // always created as linear.
    const RenderTextureReadWrite readWrite = linear && !hdr ? kRTReadWriteSRGB : kRTReadWriteLinear;
    // A size of -1 stands for the camera's full pixel size and -2 for half of it, chosen
    // separately for width and height.
    RenderTexture* rt = pool->GetTempBuffer(halfWidth ? -2 : -1, halfHeight ? -2 : -1, depth ? kDepthFormat24 : kDepthFormatNone,
                                            format, 0, readWrite, antiAliasing);
    // Blit and BlitMultiTap decide whether to flip by the sign of the source's vertical texel
    // size, so it is set before anyone samples the texture.
    if (rt != nullptr)
        rt->CorrectVerticalTexelSize(true);
    return rt;
}

void ImageFilters::ReleaseToPool(RenderTexture* rt)
{
    if (rt == nullptr)
        return;
    // The members are cleared before the texture goes back, so a later release through them passes
    // null and does nothing. They are cleared even when there is no pool to take the texture.
    if (rt == m_TargetBeforeOpaque)
        m_TargetBeforeOpaque = nullptr;
    if (rt == m_TargetAfterOpaque)
        m_TargetAfterOpaque = nullptr;
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(rt);
}

void ImageFilters::Prepare(bool forceIntoRT, bool hdr, int antiAliasing)
{
    if (!HasAnyFilter() && !forceIntoRT)
        return;
    if (!CanUseImageFilters())
    {
        if (!s_ErrorShown)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        s_ErrorShown = true;
        return;
    }
    const bool linear = IsLinear();
    // Only this first intermediate has a depth buffer. The second is made without one, and filters
    // that write it as the pass's final texture borrow this one's depth through
    // GetDestRenderTargetSurfaces.
    m_TargetBeforeOpaque = GetTemporaryRT(true, hdr, linear, antiAliasing);
    // One after-opaque filter that converts to low range is enough to make the second intermediate
    // low range, since that filter's result and all that follows ends there.
    bool hdrAfter = hdr;
    for (const ImageFilter& filter : m_AfterOpaque)
        hdrAfter = hdrAfter && !filter.transformsToLDR;
    // Acquired even without after-opaque filters: the transparent geometry may go there.
    m_TargetAfterOpaque = GetTemporaryRT(false, hdrAfter, linear, antiAliasing);
}

RenderTexture* ImageFilters::GetTargetAfterOpaque(bool forceIntoRT, bool usingScreenToComposite) const
{
    // This must agree with the destination DoRender picks for the after-opaque pass, or the final
    // pass would read a texture nobody wrote. With filters in both lists and neither flag set it
    // is the second intermediate; if the camera composites on the screen without forceIntoRT, it
    // is the first.
    if (!m_AfterOpaque.empty() && (!m_AfterEverything.empty() || forceIntoRT) && (!usingScreenToComposite || forceIntoRT))
        return m_TargetAfterOpaque;
    return m_TargetBeforeOpaque;
}

RenderTexture* ImageFilters::SwitchTargetToLDR(RenderTexture* rt, bool linear)
{
    if (rt == nullptr)
        return nullptr;
    // The replacement is taken while rt is still held, so the two are different textures. It has
    // no depth and no multisampling.
    RenderTexture* ldr = GetTemporaryRT(false, false, linear, 1);
    // Which intermediate rt was has to be noted now, because ReleaseToPool clears the member that
    // held it.
    const bool wasBeforeOpaque = rt == m_TargetBeforeOpaque;
    const bool wasAfterOpaque = !wasBeforeOpaque && rt == m_TargetAfterOpaque;
    ReleaseToPool(rt);
    if (wasBeforeOpaque)
        m_TargetBeforeOpaque = ldr;
    else if (wasAfterOpaque)
        m_TargetAfterOpaque = ldr;
    return ldr;
}

void ImageFilters::ReleaseTargetForLDR(RenderTexture** rt)
{
    if (rt == nullptr || *rt == nullptr)
        return;
    // Unlike SwitchTargetToLDR this takes no replacement: the caller's pointer becomes null, and
    // so does the member if rt was an intermediate.
    ReleaseToPool(*rt);
    *rt = nullptr;
}

// ---- One pass

void ImageFilters::DoRender(RenderTexture* finalRT, bool forceIntoRT, bool afterOpaque, bool usingScreenToComposite, bool hdr)
{
    if (!CanUseImageFilters())
        return;
    // What the filters' scripts destroy waits at least for the end of the
    // pass; a camera's render brackets its passes, so until its end.
    CulledObjectDestructionBracket passBracket;
    GfxDevice& device = GetGfxDevice();
    ProfilerScope passSample(gImageFxProfile);
    device.BeginProfileEvent("Camera.ImageEffects");
    const int32_t savedGPUSection = g_CurrentGPUSection;
    g_CurrentGPUSection = kGPUSectionPostProcess;

    // This value stands when the pass moves nothing, that is with an empty list and, for the final
    // pass, no forced texture: the image is then still in the target that was active.
    m_TargetFinal = RenderTexture::GetActive();
    RenderTexture* source;
    RenderTexture* finalDest;
    if (afterOpaque)
    {
        source = m_TargetBeforeOpaque;
        // The result stays in the second intermediate when a texture is forced or when final
        // filters will read it from there; otherwise this pass already writes the camera's target.
        finalDest = forceIntoRT || (!m_AfterEverything.empty() && !usingScreenToComposite) ? m_TargetAfterOpaque : finalRT;
    }
    else
    {
        source = GetTargetAfterOpaque(forceIntoRT, usingScreenToComposite);
        finalDest = finalRT;
    }

    const bool savedInside = s_InsideFilterChain;
    RenderTexture* const savedSrc = s_CurrentSrcRT;
    RenderTexture* const savedFinal = s_CurrentFinalRT;
    // A pass started from inside a callback arrives with the flag up. It is lowered so that set-up
    // and the closing blit are not taken for a filter's own work.
    s_InsideFilterChain = false;
    s_CurrentSrcRT = source;
    s_CurrentFinalRT = finalDest;

    // A callback may remove filters from the live list (a component disabled
    // while it renders): the pass walks the list as it stood when it began.
    const std::vector<ImageFilter> filters = afterOpaque ? m_AfterOpaque : m_AfterEverything;
    const std::vector<ImageFilter>& live = afterOpaque ? m_AfterOpaque : m_AfterEverything;
    const bool linear = IsLinear();
    // With three filters, source S and final F, the steps are S to T, T to S, S to F, where T is
    // one pool temporary. current is the texture holding the newest image, spare the one free to
    // be written next.
    RenderTexture* current = source;
    RenderTexture* spare = nullptr;
    bool hdrState = hdr;
    for (size_t i = 0; i < filters.size(); ++i)
    {
        const ImageFilter& filter = filters[i];
        RenderTexture* filterSource = current;
        RenderTexture* dest;
        if (i + 1 == filters.size())
        {
            dest = finalDest;
            // The last step writes no temporary, so current takes over the free texture. After the
            // step spare holds the last source, and the clean-up below then sees both.
            current = spare;
        }
        else
        {
            // From here on the chain is low range. A free high-range texture is exchanged for a
            // low-range one; if there is none yet, the exchange yields null and the next lines
            // take a fresh one with hdrState already false.
            if (filter.transformsToLDR && hdrState)
            {
                spare = SwitchTargetToLDR(spare, linear);
                hdrState = false;
            }
            if (spare == nullptr)
                spare = GetTemporaryRT(false, hdrState, linear, 1);
            dest = spare;
            current = spare;
        }

        // Raised before the surfaces are looked up, so that the ones prepared here are those a
        // blit from the callback will bind.
        s_InsideFilterChain = true;
        // A filter removed since the pass began no longer belongs to the
        // camera and its component may be gone: its place copies the image on.
        const bool stillListed = std::find(live.begin(), live.end(), filter) != live.end();
        profiler_begin(&gImageFxProfile, stillListed ? filter.component : nullptr);
        device.BeginProfileEvent("Camera.ImageEffects");

        RenderSurfaceHandle color, depth;
        GetDestRenderTargetSurfaces(dest, color, depth);
        // The filter fills the whole destination, so its old colour need not be loaded; the back
        // buffer is left out of this.
        if (!IsBackBuffer(color) && color.IsValid())
            device.DiscardContents(color);
        RenderSurfaceHandle sourceDepth;
        if (s_CurrentSrcRT != nullptr && s_CurrentSrcRT->IsCreated())
            sourceDepth = s_CurrentSrcRT->GetDepthSurfaceHandle();
        // A depth that belongs to the pass's source or to the back buffer still holds the scene
        // and must not be discarded. Only a destination's own separate depth is thrown away.
        if (depth.IsValid() && (depth == sourceDepth || IsBackBuffer(depth)))
            device.IgnoreNextUnresolveOnRS(depth);
        else if (depth.IsValid())
            device.DiscardContents(depth);

        if (stillListed && filter.callback != nullptr)
        {
            // What the script is handed (its source and destination, the
            // camera's target) goes when the camera's render is over, not
            // while the pass still draws into it and gives it back to the pool.
            const CulledObjectDestructionHolds hold{filterSource, dest, spare, source, finalDest,
                                                    finalRT, m_TargetFinal, m_TargetBeforeOpaque, m_TargetAfterOpaque};
            filter.callback(filter.component, filterSource, dest);
        }
        else
            Blit(filterSource, dest);
        s_InsideFilterChain = false;

        // After a change to low range the filter's source is still high range and must not be
        // reused as a destination. It goes back to the pool, and the null spare makes the next
        // step take a low-range texture.
        if (filter.transformsToLDR && hdr && !hdrState)
        {
            ReleaseToPool(filterSource);
            spare = nullptr;
        }
        else
        {
            spare = filterSource;
            if (spare != nullptr)
                spare->CorrectVerticalTexelSize(true);
        }
        device.EndProfileEvent();
        profiler_end();
    }

    if (afterOpaque)
    {
        if (!filters.empty())
            m_TargetFinal = finalDest;
    }
    else if (filters.empty() && forceIntoRT)
    {
        // With no filter to carry the image, a forced texture still has to reach the camera's
        // target, so it is copied there.
        Blit(source, finalRT);
        m_TargetFinal = finalRT;
    }
    else if (!filters.empty())
        m_TargetFinal = finalRT;

    // The intermediates outlive the after-opaque pass, because later drawing and the final pass
    // still need them. Only plain temporaries are returned here; in the three-filter example that
    // is T, while S is kept.
    auto isTarget = [this](RenderTexture* rt) { return rt == m_TargetBeforeOpaque || rt == m_TargetAfterOpaque; };
    if (spare != nullptr && !isTarget(spare))
        ReleaseToPool(spare);
    // The comparison with spare keeps one texture from being returned twice.
    if (current != nullptr && current != spare && !isTarget(current))
        ReleaseToPool(current);

    if (!afterOpaque)
    {
        // An empty pass can leave the active target in m_TargetFinal. If that is this
        // intermediate, the pointer must go before the texture returns to the pool and is handed
        // to someone else.
        if (m_TargetFinal != nullptr && m_TargetFinal == m_TargetAfterOpaque)
            m_TargetFinal = nullptr;
        ReleaseToPool(m_TargetBeforeOpaque);
        ReleaseToPool(m_TargetAfterOpaque);
    }

    // The binds above leave sRGB writing as the last destination needed it; it is switched off so
    // that later draws do not inherit it.
    device.SetSRGBWrite(false);
    s_InsideFilterChain = savedInside;
    s_CurrentSrcRT = savedSrc;
    s_CurrentFinalRT = savedFinal;
    g_CurrentGPUSection = savedGPUSection;
    device.EndProfileEvent();
}

bool ImageFilters::IsInsideFilterChain()
{
    return s_InsideFilterChain;
}

// ---- Targets and blits

void GetDestRenderTargetSurfaces(RenderTexture* rt, RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
{
    // A render texture may exist without device surfaces, so it is created before its handles are
    // read.
    if (rt != nullptr && !rt->IsCreated())
        rt->Create();
    // Colour and depth bound together must match in size, hence the comparison. If the final
    // texture differs from the source in size, it falls through to its own depth.
    if (s_InsideFilterChain && rt != nullptr && s_CurrentSrcRT != nullptr && rt == s_CurrentFinalRT &&
        rt->GetWidth() == s_CurrentSrcRT->GetWidth() && rt->GetHeight() == s_CurrentSrcRT->GetHeight())
    {
        color = rt->GetColorSurfaceHandle();
        if (!s_CurrentSrcRT->IsCreated())
            s_CurrentSrcRT->Create();
        depth = s_CurrentSrcRT->GetDepthSurfaceHandle();
        return;
    }
    if (rt != nullptr)
    {
        color = rt->GetColorSurfaceHandle();
        depth = rt->GetDepthSurfaceHandle();
        return;
    }
    GfxDevice& device = GetGfxDevice();
    color = device.GetBackBufferColorSurface();
    depth = device.GetBackBufferDepthSurface();
}

void ImageFilters::SetCurrentRenderTarget(RenderTexture* rt, unsigned flags)
{
    RenderSurfaceHandle color, depth;
    GetDestRenderTargetSurfaces(rt, color, depth);
    RenderTexture* textures[1] = {rt};
    RenderTexture::SetActive(1, &color, depth, textures, 0, kCubeFaceUnknown, flags);
    RenderTexture::FindAndSetSRGBWrite(rt);
}

Tovix::Material* ImageFilters::GetBlitCopyMaterial()
{
    // Made again when the project's copy shader is another than the one it
    // was made for: a material kept over a destroyed shader copies nothing.
    return GetInternalMaterial("Hidden/BlitCopy", s_BlitMaterialID);
}

void ImageFilters::Blit(Tovix::Texture* source, RenderTexture* dest)
{
    // Without the copy shader nothing is drawn and dest keeps what it had.
    if (Tovix::Material* material = GetBlitCopyMaterial())
        Blit(source, dest, material, -1, true);
}

void ImageFilters::DrawQuadNoGPUTimestamp(GfxDevice& device, bool invertY, float uvWidth, float uvHeight)
{
    GraphicsHelper::DrawQuad(device, nullptr, invertY, uvWidth, uvHeight);
}

void ImageFilters::DrawQuad(GfxDevice& device, bool invertY, float uvWidth, float uvHeight)
{
    DrawQuadNoGPUTimestamp(device, invertY, uvWidth, uvHeight);
    gpu_time_sample();
}

void ImageFilters::Blit(Tovix::Texture* source, RenderTexture* dest, Tovix::Material* material, int pass, bool setRT)
{
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    ScopedDeviceFrame frame(device);
    ProfilerScope sample(gGraphicsBlitProfile, material->GetShader());

    // Asked before the bind below replaces the active target. A multisampled one forces dest to be
    // bound even when setRT is false.
    const bool msaa = ActiveTargetIsMultisampled();
    if (setRT || msaa)
        BindBlitTarget(dest, msaa);

    bool flipped = false;
    float uMax = 1.0f, vMax = 1.0f;
    if (source != nullptr)
    {
        // A material without this property is drawn as it is, and with a null source it keeps the
        // texture it already has.
        if (material->HasProperty(PropertyName("_MainTex")))
            material->SetTexture(PropertyName("_MainTex"), source);
        flipped = source->GetTexelSizeY() < 0.0f;
        if (int(source->GetUsageMode()) == kTexUsagePaddedData && source->GetGLWidth() > 0 && source->GetGLHeight() > 0)
        {
            // Keeps the quad off the padding: 100 by 50 texels of data in a 128 by 64 device
            // texture give 0.78125 for both limits. The size checks above also keep the division
            // from dividing by zero.
            uMax = float(source->GetDataWidth()) / float(source->GetGLWidth());
            vMax = float(source->GetDataHeight()) / float(source->GetGLHeight());
        }
    }

    // Destroyed before the frame guard declared earlier, so the matrices are restored while a
    // frame begun here is still open.
    DeviceMVPMatricesState savedMatrices(device);
    LoadBlitMatrices(device);
    const int passCount = material->GetPassCount();
    // With two passes, 0 and 1 draw one pass and -1 draws both in order. Values such as 2 or -2
    // report an error and draw nothing, though dest may already be bound.
    if (pass == -1)
    {
        for (int i = 0; i < passCount; ++i)
        {
            material->SetPass(i);
            DrawQuad(device, flipped, uMax, vMax);
        }
    }
    else if (pass >= 0 && pass < passCount)
    {
        material->SetPass(pass);
        DrawQuad(device, flipped, uMax, vMax);
    }
    else
        ErrorString("Invalid pass number for Graphics.Blit");
}

void ImageFilters::BlitMultiTap(Tovix::Texture* source, RenderTexture* dest, Tovix::Material* material, int count,
                                const Vector2f* offsets)
{
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    ScopedDeviceFrame frame(device);
    ProfilerScope sample(gGraphicsBlitProfile, material->GetShader());

    BindBlitTarget(dest, ActiveTargetIsMultisampled());
    bool flipped = false;
    float width = 1.0f, height = 1.0f;
    if (source != nullptr)
    {
        if (material->HasProperty(PropertyName("_MainTex")))
            material->SetTexture(PropertyName("_MainTex"), source);
        flipped = source->GetTexelSizeY() < 0.0f;
        // At least 1, because the offsets are divided by these sizes.
        width = float(std::max(source->GetGLWidth(), 1));
        height = float(std::max(source->GetGLHeight(), 1));
    }
    // The material gets the first offset in texels as passed in, not divided by the source's size
    // as the per-corner coordinates are.
    const Vector2f first = count > 0 && offsets != nullptr ? offsets[0] : Vector2f(0.0f, 0.0f);
    // Without a source the offsets have no texels to step over.
    const Vector2f* steps = source != nullptr ? offsets : nullptr;
    // No device has more coordinate sets than this; more taps only cost time.
    const int sets = offsets != nullptr ? std::min(count, kMaxMultiTapSets) : 0;

    DeviceMVPMatricesState savedMatrices(device);
    LoadBlitMatrices(device);
    const int passCount = material->GetPassCount();
    for (int i = 0; i < passCount; ++i)
    {
        // Set before SetPass so that the pass is applied with these values. The last component
        // tells the shader whether the source is flipped, 1 for yes.
        material->SetColor(PropertyName("_BlurOffsets"), ColorRGBAf(first.x, first.y, 0.0f, flipped ? 1.0f : 0.0f));
        material->SetPass(i);
        DrawMultiTapQuad(device, sets, steps, flipped, width, height);
    }
}
