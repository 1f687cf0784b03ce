/*
 * Turns the emitter's particles into view-space quads and submits them in one draw. Once an
 * emitter update has registered the renderer, UpdateRenderer sets visibility from the particle
 * count and UpdateTransformInfo rebuilds the bounds from the emitter's shared info. Render then
 * condenses camera, transform and settings into a ParticleQuadSetup, sorts if the mode asks for
 * it, and lets FillParticleQuads write four vertices per particle. The sort buffers are file-wide
 * and keep their capacity between draws, so sorting works for one renderer at a time. Texture
 * frames are prepared ahead of drawing; an empty frame list means the whole texture.
 */
#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Particles/LegacyParticleValueLimits.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cmath>
#include <vector>

namespace
{
const ProfilerInformation gParticlesProfile("ParticleRenderer.Render", kProfilerParticles);
const ProfilerInformation gSubmitVBOProfileParticle("Mesh.SubmitVBO", kProfilerRender);

// Half the diagonal of a unit square: a rotated quad stays inside its size times this.
const float kHalfDiagonal = 0.70710677f;
// Compared with squared lengths: a speed under about 0.0032 counts as standing still, as it gives
// no dependable direction to stretch along.
const float kSmallSqr = 0.00001f;
const uint32_t kQuadChannels = 15; // position, normal, colour, first texture coordinate

// Reused between draws by every sorting renderer.
std::vector<float> gSortDepths;
// gSortOrder[i] is the old index of the particle that ends at place i; gSortScratch holds the old
// array while the particles are rewritten.
std::vector<uint32_t> gSortOrder;
std::vector<Particle> gSortScratch;

// The particles in the stable order of gSortDepths. A NaN depth compares
// false both ways, so no neighbour ever passes it: each run between NaNs is
// sorted on its own, as the gnome sort would leave it.
void StableSortByDepth(ParticleArray& particles)
{
    // Expects gSortDepths to match the particles' present order, which the gnome sort keeps true
    // by swapping both together. Depths 3, 1, NaN, 2, 0 come out as 1, 3, NaN, 0, 2.
    const size_t count = particles.size();
    gSortOrder.resize(count);
    for (size_t i = 0; i < count; ++i)
        gSortOrder[i] = uint32_t(i);
    const auto byDepth = [](uint32_t a, uint32_t b) { return gSortDepths[a] < gSortDepths[b]; };
    size_t run = 0;
    // Runs one step past the end, so that the last run is sorted too; i == count is tested first
    // because there is no depth at that index.
    for (size_t i = 0; i <= count; ++i)
        if (i == count || std::isnan(gSortDepths[i]))
        {
            std::stable_sort(gSortOrder.begin() + ptrdiff_t(run), gSortOrder.begin() + ptrdiff_t(i), byDepth);
            run = i + 1;
        }
    // The permutation reads old places that the loop below may already have overwritten, hence the
    // full copy.
    gSortScratch.assign(particles.begin(), particles.end());
    for (size_t i = 0; i < count; ++i)
        particles[i] = gSortScratch[gSortOrder[i]];
}

// The texture rectangle of a quad: left and right u, top and bottom v.
struct QuadUVs
{
    // In texture space v grows upwards, so top is the larger value: the whole texture is left 0,
    // right 1, top 1, bottom 0.
    float left, right, top, bottom;
};

// The four vertices of a quad are 36 floats: written as nine 16-byte stores,
// as one store per field was most of the fill.
static_assert(offsetof(ParticleVertex, normal) == 12 && offsetof(ParticleVertex, color) == 24 &&
                  offsetof(ParticleVertex, u) == 28 && offsetof(ParticleVertex, v) == 32,
              "the quad stores below follow this layout");
// Vertex k starts at float 9 * k, so the stores straddle vertices: the second one ends with the
// first vertex's u, and the third begins with its v. The normal is (0, 0, 1) for each vertex. A
// change to ParticleVertex means laying out all nine stores again.
[[gnu::always_inline]] inline void WriteQuad(ParticleVertex* out, const Vector3f (&c)[4], ColorRGBA32 color,
                                             const QuadUVs& uv)
{
    // Only moved, never computed with: any colour bits pass unchanged.
    const float rgba = std::bit_cast<float>(color.GetUInt32());
    // Vertices are 36 bytes apart, so 16-byte alignment can't be assumed and the stores are the
    // unaligned kind.
    float* f = reinterpret_cast<float*>(out);
    _mm_storeu_ps(f + 0, _mm_setr_ps(c[0].x, c[0].y, c[0].z, 0.0f));
    _mm_storeu_ps(f + 4, _mm_setr_ps(0.0f, 1.0f, rgba, uv.left));
    _mm_storeu_ps(f + 8, _mm_setr_ps(uv.top, c[1].x, c[1].y, c[1].z));
    _mm_storeu_ps(f + 12, _mm_setr_ps(0.0f, 0.0f, 1.0f, rgba));
    _mm_storeu_ps(f + 16, _mm_setr_ps(uv.right, uv.top, c[2].x, c[2].y));
    _mm_storeu_ps(f + 20, _mm_setr_ps(c[2].z, 0.0f, 0.0f, 1.0f));
    _mm_storeu_ps(f + 24, _mm_setr_ps(rgba, uv.right, uv.bottom, c[3].x));
    _mm_storeu_ps(f + 28, _mm_setr_ps(c[3].y, c[3].z, 0.0f, 0.0f));
    _mm_storeu_ps(f + 32, _mm_setr_ps(1.0f, rgba, uv.left, uv.bottom));
}

// The view-space corners of one particle's quad, clockwise from the top left;
// an unknown mode leaves them at the origin (an empty quad).
template<int kMode>
[[gnu::always_inline]] inline void QuadCorners(const Particle& p, const ParticleQuadSetup& s, Vector3f (&c)[4])
{
    // toView includes the emitter's position and rotation for local particles, so one path serves
    // both spaces.
    const Matrix4x4f& m = s.toView;
    const Vector3f view = m.MultiplyPoint3(p.position);
    if constexpr (kMode == kParticleBillboard)
    {
        // View z is negative in front of the camera and so is the perspective slope, which makes
        // the width limit grow with distance. With slope -0.025 a particle at z -10 is at most
        // 0.25 wide, so h is 0.125 however large its size.
        const float h = std::min(s.slope * view.z + s.offset, p.size) * 0.5f;
        if (p.rotation != 0.0f)
        {
            // Positive angles turn clockwise on screen: at a quarter turn the top left offset (-h,
            // h) becomes (h, h), the top right one.
            const float cr = std::cos(p.rotation), sr = std::sin(p.rotation);
            const float offsets[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
            for (int k = 0; k < 4; ++k)
            {
                const float a = offsets[k][0], b = offsets[k][1];
                c[k] = view + Vector3f(a * cr + b * sr, -a * sr + b * cr, 0.0f);
            }
        }
        else
        {
            c[0] = view + Vector3f(-h, h, 0.0f);
            c[1] = view + Vector3f(h, h, 0.0f);
            c[2] = view + Vector3f(h, -h, 0.0f);
            c[3] = view + Vector3f(-h, -h, 0.0f);
        }
    }
    else if constexpr (kMode == kParticleHorizontalBillboard)
    {
        // The limit is taken half a diagonal farther away than the centre, because the quad is not
        // parallel to the view plane and its corners lie at different depths.
        const float h = std::min(s.slope * (view.z - kHalfDiagonal * p.size) + s.offset, p.size) * 0.5f;
        Vector3f r = s.right, u = s.up;
        if (p.rotation != 0.0f)
        {
            const float cr = std::cos(p.rotation), sr = std::sin(p.rotation);
            r = s.right * cr + s.up * sr;
            u = s.right * -sr + s.up * cr;
        }
        // The axes are in the particles' space, unlike the plain billboard's offsets, so the
        // corners are built there and each goes through toView.
        const Vector3f hr = r * h, hu = u * h;
        c[0] = m.MultiplyPoint3(p.position - hr + hu);
        c[1] = m.MultiplyPoint3(p.position + hr + hu);
        c[2] = m.MultiplyPoint3(p.position + hr - hu);
        c[3] = m.MultiplyPoint3(p.position - hr - hu);
    }
    else if constexpr (kMode == kParticleStretched || kMode == kParticleStretchedAhead)
    {
        // The stretch follows the motion relative to a share of the camera's; both velocities must
        // be in the particles' space.
        const Vector3f v = p.velocity - s.cameraVelocity * s.cameraVelocityScale;
        const float sqr = SqrMagnitude(v);
        // A factor on v, not a length: the quad becomes speed * velocityScale + lengthScale * size
        // long. With speed 10, size 0.5, velocityScale 0.1 and lengthScale 2, the factor is 0.1 +
        // 0.1 = 0.2 and the length 2. A particle at rest gets 0, which also avoids dividing by
        // zero.
        const float a = sqr > kSmallSqr ? s.velocityScale + s.lengthScale * p.size / std::sqrt(sqr) : 0.0f;
        const Vector3f head = view;
        Vector3f tail;
        float nx, ny;
        if constexpr (kMode == kParticleStretched)
        {
            tail = m.MultiplyPoint3(p.position - v * a);
            // The x and y of the cross product of tail and head: a direction at right angles to
            // the plane through the eye and the streak, so the quad shows its width to the camera.
            // With tail and head equal it is zero and the quad collapses to a point.
            nx = tail.y * head.z - tail.z * head.y;
            ny = tail.z * head.x - tail.x * head.z;
        }
        else
        {
            tail = m.MultiplyPoint3(p.position + v * a);
            float ex = tail.x - head.x, ey = tail.y - head.y;
            // Motion along the view direction leaves no direction on screen; pretending it points
            // along x puts the width along y.
            if (ex * ex + ey * ey < kSmallSqr)
            {
                ex = 1.0f;
                ey = 0.0f;
            }
            nx = -ey;
            ny = ex;
        }
        const float length = std::sqrt(nx * nx + ny * ny);
        // Zero stays zero here; dividing would fill the vertices with NaN.
        if (length != 0.0f)
        {
            nx /= length;
            ny /= length;
        }
        // The width limit is taken at the tail's depth and used for both ends, so the quad has the
        // same width along its length.
        const float h = std::min(s.slope * tail.z + s.offset, p.size) * 0.5f;
        c[0] = Vector3f(head.x + h * nx, head.y + h * ny, head.z);
        c[1] = Vector3f(tail.x + h * nx, tail.y + h * ny, tail.z);
        c[2] = Vector3f(tail.x - h * nx, tail.y - h * ny, tail.z);
        c[3] = Vector3f(head.x - h * nx, head.y - h * ny, head.z);
    }
}

// The mode is a template argument, so QuadCorners keeps just that mode's branch inside the loop.
template<int kMode>
void FillQuadsOfMode(const Particle* particles, size_t count, const ParticleQuadSetup& s, ParticleVertex* out)
{
    QuadUVs whole = {0.0f, 1.0f, 1.0f, 0.0f};
    for (size_t i = 0; i < count; ++i, out += 4)
    {
        const Particle& p = particles[i];
        Vector3f c[4];
        QuadCorners<kMode>(p, s, c);
        // A copy: the red and blue swap is for the device and must not reach the emitter's
        // particle.
        ColorRGBA32 color = p.color;
        if (s.swapRedBlue)
            std::swap(color.r, color.b);
        // Zero frames must not reach ParticleFrameIndex, which takes a remainder by the frame
        // count.
        if (s.frameCount == 0)
            WriteQuad(out, c, color, whole);
        else
        {
            const RectT<float>& f = s.frames[ParticleFrameIndex(p.energy, p.startEnergy, s.framesPerLife, s.frameCount)];
            WriteQuad(out, c, color, QuadUVs{f.x, f.x + f.width, f.y + f.height, f.y});
        }
    }
}

} // namespace

// Only the third row of toView is needed, and its translation is left out because it adds the same
// amount to each depth. In front of the camera z is negative, so ascending order puts the farthest
// first: -20 before -5.
void SortParticlesBackToFront(ParticleArray& particles, const Matrix4x4f& toView)
{
    const size_t count = particles.size();
    gSortDepths.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f& p = particles[i].position;
        gSortDepths[i] = toView.Get(2, 0) * p.x + toView.Get(2, 1) * p.y + toView.Get(2, 2) * p.z;
    }
    // The array stays sorted between frames, so a gnome sort is close to one
    // pass while the view changes slowly. Past n log2 n swaps the input is far
    // from sorted (a sudden turn) and a merge sort finishes it in the same
    // order: both are stable and compare only neighbours' depths.
    const size_t swapBudget = count * size_t(std::bit_width(count));
    size_t swaps = 0;
    size_t i = 0;
    while (i + 1 < count)
    {
        if (gSortDepths[i] > gSortDepths[i + 1])
        {
            // Tested before the swap, so depths and particles still agree when StableSortByDepth
            // starts from the partly sorted array.
            if (++swaps > swapBudget)
            {
                StableSortByDepth(particles);
                return;
            }
            std::swap(gSortDepths[i], gSortDepths[i + 1]);
            std::swap(particles[i], particles[i + 1]);
            // Steps back to compare the moved particle with its new neighbour. At index 0 there is
            // none before it and the first pair is now in order, so the scan goes on from 1.
            i = i == 0 ? 1 : i - 1;
        }
        else
            ++i;
    }
}

// frameCount must be above 0. With 4 frames and 2 cycles framesPerLife is 8; a particle with a
// quarter of its energy left gives int(0.75 * 8) = 6, and 6 % 4 is frame 2. At zero energy the
// product is 8, which the remainder wraps to frame 0.
int ParticleFrameIndex(float energy, float startEnergy, int framesPerLife, int frameCount)
{
    float life = energy / startEnergy;
    // An infinite or missing energy must not index outside the frames.
    if (!(life > 0.0f))
        life = 0.0f;
    if (life > 1.0f)
        life = 1.0f;
    return int((1.0f - life) * float(framesPerLife)) % frameCount;
}

// One loop per mode, so nothing but the particle decides a branch inside it.
void FillParticleQuads(const Particle* particles, size_t count, const ParticleQuadSetup& s, ParticleVertex* out)
{
    switch (s.mode)
    {
        case kParticleBillboard:
        // Sorting has already happened in Render; the quads are the same as for the unsorted mode.
        case kParticleSortedBillboard:
            FillQuadsOfMode<kParticleBillboard>(particles, count, s, out);
            break;
        case kParticleHorizontalBillboard:
        // Vertical billboards differ only in the right and up axes that Render puts in the setup.
        case kParticleVerticalBillboard:
            FillQuadsOfMode<kParticleHorizontalBillboard>(particles, count, s, out);
            break;
        case kParticleStretched:
            FillQuadsOfMode<kParticleStretched>(particles, count, s, out);
            break;
        case kParticleStretchedAhead:
            FillQuadsOfMode<kParticleStretchedAhead>(particles, count, s, out);
            break;
        // The mode is stored and set without a range check, so other values can arrive. Empty
        // quads are still written for them, because Render draws four vertices per particle
        // whatever the mode.
        default:
            FillQuadsOfMode<-1>(particles, count, s, out);
            break;
    }
}

ParticleRenderer::ParticleRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererParticle, label, mode)
    , m_UVFrames(MemLabelId(kMemParticlesId, get_current_allocation_root_header_internal()))
{
    // Stays hidden until UpdateRenderer finds particles to draw.
    SetVisible(false);
}

ParticleRenderer::~ParticleRenderer()
{
}

// The same values as the member initialisers in the header, so the settings return to those of a
// new renderer.
void ParticleRenderer::Reset()
{
    Super::Reset();
    m_CameraVelocityScale = 0.0f;
    m_StretchParticles = kParticleBillboard;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_UVAnimation = UVAnimation();
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a test for greater than 0, so that NaN ends up as 0 as well as negative values.
    m_MaxParticleSize = m_MaxParticleSize > 0.0f ? std::min(m_MaxParticleSize, kMaxLegacyParticleSetting) : 0.0f;
    if (m_UVAnimation.xTile <= 0)
        m_UVAnimation.xTile = 1;
    if (m_UVAnimation.yTile <= 0)
        m_UVAnimation.yTile = 1;
    // NaN and negative values become 0, which holds the first frame for the whole life. Infinity
    // passes and is limited in Render.
    m_UVAnimation.cycles = m_UVAnimation.cycles > 0.0f ? m_UVAnimation.cycles : 0.0f;
}

void ParticleRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GenerateUVFrames();
}

// Frames run left to right and then down from the top row. With 4 by 2 tiles, w is 0.25 and h 0.5;
// frame 0 starts at (0, 0.5) and frame 5, in column 1 of row 1, at (0.25, 0).
void ParticleRenderer::GenerateUVFrames()
{
    if (m_UVAnimation.xTile <= 0)
        m_UVAnimation.xTile = 1;
    if (m_UVAnimation.yTile <= 0)
        m_UVAnimation.yTile = 1;
    // Emptied before the early returns, so a single tile or a refused count leaves no frames and
    // the whole texture is drawn.
    m_UVFrames.clear_dealloc();
    // 64-bit, because the product of two int tile counts can overflow an int before it is compared
    // with the limit.
    const int64_t x = m_UVAnimation.xTile, y = m_UVAnimation.yTile;
    const int64_t count = x * y;
    if (count == 1)
        return;
    if (count > kMaxUVFrames)
    {
        ErrorString(Format("Too many texture sheet frames (%lld); at most %d are used", (long long)count, kMaxUVFrames).c_str());
        return;
    }
    const float w = 1.0f / float(x), h = 1.0f / float(y);
    // The loop below assigns each element, so nothing uninitialised is left.
    m_UVFrames.resize_uninitialized(size_t(count));
    for (int64_t i = 0; i < count; ++i)
        m_UVFrames[size_t(i)] = RectT<float>(float(i % x) * w, 1.0f - h - float(i / x) * h, w, h);
}

// Replaces the generated frames until GenerateUVFrames next runs. Null, an empty count or one
// above the limit gives the whole texture.
void ParticleRenderer::SetUVFrames(const RectT<float>* frames, int count)
{
    m_UVFrames.clear();
    if (count <= 0 || count > kMaxUVFrames || frames == nullptr)
        return;
    m_UVFrames.assign(frames, frames + count);
}

void ParticleRenderer::SetUVAnimationXTile(int tiles)
{
    tiles = tiles > 0 ? tiles : 1;
    // An unchanged count returns early and so keeps frames given through SetUVFrames; a real
    // change rebuilds the list over them.
    if (tiles == m_UVAnimation.xTile)
        return;
    m_UVAnimation.xTile = tiles;
    GenerateUVFrames();
}

void ParticleRenderer::SetUVAnimationYTile(int tiles)
{
    tiles = tiles > 0 ? tiles : 1;
    if (tiles == m_UVAnimation.yTile)
        return;
    m_UVAnimation.yTile = tiles;
    GenerateUVFrames();
}

// Looked up on each call instead of being stored, so callers must be ready for null when there is
// no game object or no emitter on it.
ParticleEmitter* ParticleRenderer::GetEmitter() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<ParticleEmitter*>(go->QueryComponentImplementation(ClassID(ParticleEmitter))) : nullptr;
}

void ParticleRenderer::UpdateParticleRenderer()
{
    UpdateManagerState(true);
}

// Particles move without the transform changing, so the bounds are marked changed on each update
// that has some. Without an emitter the renderer leaves the manager's updates, until
// UpdateParticleRenderer joins it again.
void ParticleRenderer::UpdateRenderer()
{
    if (ParticleEmitter* emitter = GetEmitter())
    {
        const bool visible = emitter->GetParticleCount() > 0;
        SetVisible(visible);
        if (visible)
            BoundsChanged();
    }
    else
        UpdateManagerState(false);
    Super::UpdateRenderer();
}

// Uses the tail formula of the stretched mode, behind the particle, with the same speed threshold
// guarding the division. The box only grows, and the quad's width is added later as padding.
void ParticleRenderer::AdjustBoundsForStretch(const ParticleEmitter& emitter, MinMaxAABB& box) const
{
    for (const Particle& p : emitter.GetParticles())
    {
        const float sqr = SqrMagnitude(p.velocity);
        if (sqr > kSmallSqr)
            box.Encapsulate(p.position - p.velocity * (m_LengthScale * p.size / std::sqrt(sqr) + m_VelocityScale));
    }
}

void ParticleRenderer::UpdateTransformInfo()
{
    const Transform& transform = GetTransform();
    TransformInfo& info = m_TransformInfo;
    // Transform and bounds are tracked apart: moving the object refreshes the matrix even when the
    // boxes below are kept.
    if (IsTransformDirty())
    {
        info.invScale = 1.0f;
        info.transformType = transform.CalculateTransformMatrix(info.worldMatrix);
    }
    if (!IsBoundsDirty())
        return;
    const ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr)
    {
        info.localAABB = info.worldAABB = AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    // A copy, so the stretching and padding below don't pile up in the emitter's own box from
    // update to update.
    MinMaxAABB box = emitter->GetPrivateInfo().aabb;
    if (m_StretchParticles == kParticleStretched)
        AdjustBoundsForStretch(*emitter, box);
    // A rotated quad reaches at most half its diagonal from its centre: a size of 2 needs 1.414 on
    // each side, not 1.
    const float pad = emitter->GetPrivateInfo().maxParticleSize * kHalfDiagonal;
    box.m_Min -= Vector3f(pad, pad, pad);
    box.m_Max += Vector3f(pad, pad, pad);
    const AABB bounds(box.GetCenter(), box.GetExtent());
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    // Scale is not applied.
    if (emitter->GetPrivateInfo().useWorldSpace)
    {
        info.worldAABB = bounds;
        InverseTransformAABB(bounds, position, rotation, info.localAABB);
    }
    else
    {
        info.localAABB = bounds;
        TransformAABB(bounds, position, rotation, info.worldAABB);
    }
}

void ParticleRenderer::Render(int, const ChannelAssigns& channels)
{
    ParticleEmitter* emitter = GetEmitter();
    // Returns before the profiler sections open. Later conditions nest instead of returning, so
    // that each begin meets its end.
    if (emitter == nullptr)
        return;
    profiler_begin(&gParticlesProfile, this);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent("ParticleRenderer.Render");
    ParticleArray& particles = emitter->GetParticles();
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    if (!particles.empty() && camera != nullptr)
    {
        const bool world = emitter->GetPrivateInfo().useWorldSpace;
        ParticleQuadSetup setup;
        setup.mode = m_StretchParticles;
        setup.lengthScale = m_LengthScale;
        setup.velocityScale = m_VelocityScale;
        setup.cameraVelocityScale = m_CameraVelocityScale;
        if (m_StretchParticles == kParticleHorizontalBillboard)
        {
            setup.right = Vector3f(1, 0, 0);
            setup.up = Vector3f(0, 0, 1);
        }
        else if (m_StretchParticles == kParticleVerticalBillboard)
        {
            // The camera's right direction flattened onto the ground: forward (0, 0, 1) gives
            // right (1, 0, 0). Looking straight up or down leaves nothing to normalise, and the
            // zero axis gives quads without width.
            const Vector3f forward = RotateVectorByQuat(camera->GetGameObject().GetTransform().GetRotation(), Vector3f(0, 0, 1));
            const Vector3f right(forward.z, 0.0f, -forward.x);
            const float length = Magnitude(right);
            setup.right = length > 0.00001f ? right / length : Vector3f::zero;
            setup.up = Vector3f(0, 1, 0);
        }
        const Transform& transform = GetTransform();
        if (world)
        {
            setup.toView = device.GetViewMatrix();
            setup.cameraVelocity = camera->GetVelocity();
        }
        else
        {
            // Local particles go through the emitter's position and rotation first and then the
            // view. The camera's velocity is turned the other way, into local space, to be
            // comparable with the particles' velocities.
            Matrix4x4f noScale;
            transform.GetLocalToWorldMatrixNoScale(noScale);
            MultiplyMatrices4x4(&device.GetViewMatrix(), &noScale, &setup.toView);
            setup.cameraVelocity = transform.InverseTransformDirection(camera->GetVelocity());
        }
        const float farWidth = camera->CalculateFarPlaneWorldSpaceLength();
        if (camera->GetOrthographic())
        {
            setup.slope = 0.0f;
            setup.offset = farWidth * m_MaxParticleSize;
        }
        else
        {
            // The width limit is proportional to distance. With farWidth 100, m_MaxParticleSize
            // 0.25 and a far distance of 1000, slope is -0.025. The orthographic limit above is
            // the same at each depth.
            setup.slope = -farWidth * m_MaxParticleSize / camera->GetFar();
            setup.offset = 0.0f;
        }
        // Needs the finished toView, and must come before the vertices are filled, since they are
        // written in array order.
        if (m_StretchParticles == kParticleSortedBillboard && particles.size() >= 2)
            SortParticlesBackToFront(particles, setup.toView);
        // Borrowed from m_UVFrames for this draw only; the list must not change before the quads
        // are filled.
        setup.frames = m_UVFrames.data();
        setup.frameCount = int(m_UVFrames.size());
        const float perLife = float(setup.frameCount) * m_UVAnimation.cycles;
        // Capped before the conversion, as a float beyond the int range can't be converted. NaN
        // fails the comparison and takes the cap too.
        setup.framesPerLife = perLife < float(1 << 30) ? int(perLife) : (1 << 30);
        setup.swapRedBlue = gGraphicsCaps.needsToSwizzleVertexColors;

        const uint32_t vertexCount = uint32_t(particles.size() * 4);
        DynamicVBO& vbo = device.GetDynamicVBO();
        void* vertices = nullptr;
        // If no chunk is to be had, nothing is drawn this time and the device's view matrix is
        // untouched.
        if (vbo.GetChunk(kQuadChannels, vertexCount, 0, DynamicVBO::kDrawQuads, &vertices, nullptr))
        {
            FillParticleQuads(particles.data(), particles.size(), setup, static_cast<ParticleVertex*>(vertices));
            // The writing is finished and the chunk released before DrawChunk submits it.
            vbo.ReleaseChunk(vertexCount, 0);
            // The vertices are already in view space, so the draw needs an identity view or they
            // would be transformed twice. The old matrix is kept by value because the device's own
            // is about to be replaced, and later draws depend on getting it back.
            const Matrix4x4f savedView = device.GetViewMatrix();
            device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
            if (GetCustomProperties() != nullptr)
                device.SetMaterialProperties(*GetCustomProperties());
            profiler_begin(&gSubmitVBOProfileParticle, this);
            vbo.DrawChunk(channels);
            gpu_time_sample();
            profiler_end();
            device.SetViewMatrix(savedView.GetPtr());
        }
    }
    device.EndProfileEvent();
    profiler_end();
}

// Tile counts and the maximum size are not bounded here: CheckConsistency limits both, and
// GenerateUVFrames raises the tile counts to at least 1 again on awake.
template<class TransferFunction>
void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", 0x800);
    transfer.Transfer(m_LengthScale, "m_LengthScale", 0x800);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_UVAnimation, "UV Animation");
    // Older data named only the number of columns.
    if (transfer.IsOldVersion(1))
        transfer.Transfer(m_UVAnimation.xTile, "m_AnimatedTextureCount");
    if (transfer.IsReading())
    {
        // The script setters' bounds; NaN takes the default.
        m_LengthScale = LegacySettingOr(m_LengthScale, 2.0f);
        m_VelocityScale = LegacySettingOr(m_VelocityScale, 0.0f);
        m_CameraVelocityScale = LegacySettingOr(m_CameraVelocityScale, 0.0f);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)
IMPLEMENT_CLASS(ParticleRenderer)
