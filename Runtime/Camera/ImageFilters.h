#pragma once
// A camera's chain of full-screen effects, and the full-screen blits they
// draw with.
//
// A filter is a callback of (component, source, destination) that fills the
// destination from the source; a null render texture is the screen. Filters
// come in two lists: the after-opaque list runs between the opaque and the
// transparent geometry, the final list after everything the camera draws.
// Each list runs in the order of the filters' components on their game
// object, whatever order they were added in.
//
// While filters are present the camera draws into two intermediate
// temporaries of the render-texture pool (Prepare): one for the opaque
// geometry and one that the after-opaque filters write and the transparent
// geometry goes to. A pass hands the image down the list with ping-pong
// temporaries; with three or more filters one temporary alternates with the
// pass's source. The final pass delivers the image to the camera's target
// (or the screen) and gives both intermediates back; nobody deletes them.
//
// The records are plain and copied by value: a script component, or any
// native component, hands one to its camera when it joins its managers and
// takes it back when it leaves. A pass walks a copy of its list taken when
// it starts, so a callback may remove filters (disable components) safely.
//
// Main thread only. The module state of the running pass is saved on entry
// to DoRender and restored on exit, so a camera rendered from inside a
// callback runs its own chain without disturbing the outer one.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

class Object;
class RenderTexture;
namespace Tovix
{
class Material;
class Texture;
}

typedef void (*ImageFilterCallback)(Object* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    // The component that supplied the filter (not owned); its position on its
    // game object orders the list, and the profiler charges its time to it.
    Object* component = nullptr;
    ImageFilterCallback callback = nullptr;
    // Turns a high-dynamic-range source into a low-dynamic-range result.
    bool transformsToLDR = false;
    // Runs between the opaque and the transparent geometry.
    bool afterOpaque = false;

    ImageFilter() {}
    ImageFilter(Object* component_, ImageFilterCallback callback_, bool transformsToLDR_ = false, bool afterOpaque_ = false)
        : component(component_), callback(callback_), transformsToLDR(transformsToLDR_), afterOpaque(afterOpaque_)
    {
    }
    // The flags take no part: the same component and callback is the same filter.
    bool operator==(const ImageFilter& other) const { return component == other.component && callback == other.callback; }
};

class ImageFilters
{
public:
    ImageFilters() {}
    // Gives back the intermediates a chain still holds.
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Into the list its after-opaque flag names, after the entries whose
    // components stand before or at its own; twice added is twice listed.
    void AddImageFilter(const ImageFilter& filter);
    // Every equal entry, from both lists.
    void RemoveImageFilter(const ImageFilter& filter);
    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaque; }
    const std::vector<ImageFilter>& GetAfterEverythingFilters() const { return m_AfterEverything; }
    bool HasAnyFilter() const { return !m_AfterOpaque.empty() || !m_AfterEverything.empty(); }

    // The camera's render set-up: acquires both intermediates when there are
    // filters or the camera must render into a texture anyway (forceIntoRT).
    void Prepare(bool forceIntoRT, bool hdr, int antiAliasing);
    RenderTexture* GetTargetBeforeOpaque() const { return m_TargetBeforeOpaque; }
    RenderTexture* GetTargetAfterOpaque(bool forceIntoRT, bool usingScreenToComposite) const;
    // The second intermediate itself, whatever the filters in force.
    RenderTexture* GetIntermediateAfterOpaque() const { return m_TargetAfterOpaque; }
    // Where the last pass left the image; null is the screen.
    RenderTexture* GetTargetFinal() const { return m_TargetFinal; }

    // Runs the after-opaque list (afterOpaque true) or the final list, which
    // delivers to finalRT (the camera's target; null the screen) and gives
    // the intermediates back. usingScreenToComposite: the camera draws into
    // the back buffer and the caller grabbed the first source from it.
    void DoRender(RenderTexture* finalRT, bool forceIntoRT, bool afterOpaque, bool usingScreenToComposite, bool hdr);

    // High- to low-dynamic-range change-overs of a chain's texture; rt goes
    // back to the pool and an intermediate that held it holds the new one.
    RenderTexture* SwitchTargetToLDR(RenderTexture* rt, bool linear);
    void ReleaseTargetForLDR(RenderTexture** rt);

    // ---- Full-screen blits (also the script calls and the pre-pass loop's).
    // Copies with the copy material, every pass, dest bound first.
    static void Blit(Tovix::Texture* source, RenderTexture* dest);
    // pass -1 draws every pass of the material in order; setRT binds dest first.
    static void Blit(Tovix::Texture* source, RenderTexture* dest, Tovix::Material* material, int pass, bool setRT);
    // One texture-coordinate set per offset (in texels of the source); always binds dest.
    static void BlitMultiTap(Tovix::Texture* source, RenderTexture* dest, Tovix::Material* material, int count,
                             const Vector2f* offsets);
    // The bare unit quad over the viewport, with and without the GPU time sample.
    static void DrawQuad(GfxDevice& device, bool invertY, float uvWidth, float uvHeight);
    static void DrawQuadNoGPUTimestamp(GfxDevice& device, bool invertY, float uvWidth, float uvHeight);
    // Binds rt (null: the screen) as the single colour target, keeping the
    // scene's depth when a filter writes into the final texture.
    static void SetCurrentRenderTarget(RenderTexture* rt, unsigned flags);

    // The copy material from "Hidden/BlitCopy", made on first use; null when
    // the shader is missing.
    static Tovix::Material* GetBlitCopyMaterial();
    // Whether a filter callback is running (tests and the script calls read it).
    static bool IsInsideFilterChain();

private:
    // Gives a texture back unless it is null; clears the intermediate that held it.
    void ReleaseToPool(RenderTexture* rt);

    std::vector<ImageFilter> m_AfterOpaque;
    std::vector<ImageFilter> m_AfterEverything;
    RenderTexture* m_TargetBeforeOpaque = nullptr;
    RenderTexture* m_TargetAfterOpaque = nullptr;
    RenderTexture* m_TargetFinal = nullptr;
};

// A pool temporary of the current camera's pixel size (halved when asked),
// with a 24-bit depth buffer when depth is set, the device's default HDR or
// default format, sRGB when linear and not hdr; null when the pool has none.
RenderTexture* GetTemporaryRT(bool depth, bool hdr, bool linear, int antiAliasing, bool halfWidth = false, bool halfHeight = false);
// The surfaces a destination binds: the back buffer's for null; inside a
// filter, the final texture of the same size as the pass's source with the
// source's depth; else rt's own.
void GetDestRenderTargetSurfaces(RenderTexture* rt, RenderSurfaceHandle& color, RenderSurfaceHandle& depth);
