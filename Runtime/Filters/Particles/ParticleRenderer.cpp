#include "Runtime/Filters/Particles/ParticleRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace
{
const ProfilerInformation gParticlesProfile("ParticleRenderer.Render", kProfilerParticles);
const ProfilerInformation gSubmitVBOProfileParticle("Mesh.SubmitVBO", kProfilerRender);

// Half the diagonal of a unit square: a rotated quad stays inside its size times this.
const float kHalfDiagonal = 0.70710677f;
const float kSmallSqr = 0.00001f;
const uint32_t kQuadChannels = 15; // position, normal, colour, first texture coordinate

// Reused between draws by every sorting renderer.
std::vector<float> gSortDepths;
std::vector<uint32_t> gSortOrder;
std::vector<Particle> gSortScratch;

// The particles in the stable order of gSortDepths. A NaN depth compares
// false both ways, so no neighbour ever passes it: each run between NaNs is
// sorted on its own, as the gnome sort would leave it.
void StableSortByDepth(ParticleArray& particles)
{
    const size_t count = particles.size();
    gSortOrder.resize(count);
    for (size_t i = 0; i < count; ++i)
        gSortOrder[i] = uint32_t(i);
    const auto byDepth = [](uint32_t a, uint32_t b) { return gSortDepths[a] < gSortDepths[b]; };
    size_t run = 0;
    for (size_t i = 0; i <= count; ++i)
        if (i == count || std::isnan(gSortDepths[i]))
        {
            std::stable_sort(gSortOrder.begin() + ptrdiff_t(run), gSortOrder.begin() + ptrdiff_t(i), byDepth);
            run = i + 1;
        }
    gSortScratch.assign(particles.begin(), particles.end());
    for (size_t i = 0; i < count; ++i)
        particles[i] = gSortScratch[gSortOrder[i]];
}

void SetCorner(ParticleVertex& v, const Vector3f& position, ColorRGBA32 color, float u, float w)
{
    v.position = position;
    v.normal = Vector3f(0, 0, 1);
    v.color = color;
    v.u = u;
    v.v = w;
}

} // namespace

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
            if (++swaps > swapBudget)
            {
                StableSortByDepth(particles);
                return;
            }
            std::swap(gSortDepths[i], gSortDepths[i + 1]);
            std::swap(particles[i], particles[i + 1]);
            i = i == 0 ? 1 : i - 1;
        }
        else
            ++i;
    }
}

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

void FillParticleQuads(const Particle* particles, size_t count, const ParticleQuadSetup& s, ParticleVertex* out)
{
    const int mode = s.mode == kParticleSortedBillboard ? kParticleBillboard
                                                        : (s.mode == kParticleVerticalBillboard ? kParticleHorizontalBillboard : s.mode);
    const Matrix4x4f& m = s.toView;
    for (size_t i = 0; i < count; ++i, out += 4)
    {
        const Particle& p = particles[i];
        Vector3f c[4];
        const Vector3f view = m.MultiplyPoint3(p.position);
        if (mode == kParticleBillboard)
        {
            const float h = std::min(s.slope * view.z + s.offset, p.size) * 0.5f;
            const float offsets[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
            const float cr = p.rotation != 0.0f ? std::cos(p.rotation) : 1.0f;
            const float sr = p.rotation != 0.0f ? std::sin(p.rotation) : 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                const float a = offsets[k][0], b = offsets[k][1];
                c[k] = p.rotation != 0.0f ? view + Vector3f(a * cr + b * sr, -a * sr + b * cr, 0.0f) : view + Vector3f(a, b, 0.0f);
            }
        }
        else if (mode == kParticleHorizontalBillboard)
        {
            const float h = std::min(s.slope * (view.z - kHalfDiagonal * p.size) + s.offset, p.size) * 0.5f;
            Vector3f r = s.right, u = s.up;
            if (p.rotation != 0.0f)
            {
                const float cr = std::cos(p.rotation), sr = std::sin(p.rotation);
                r = s.right * cr + s.up * sr;
                u = s.right * -sr + s.up * cr;
            }
            const Vector3f hr = r * h, hu = u * h;
            c[0] = m.MultiplyPoint3(p.position - hr + hu);
            c[1] = m.MultiplyPoint3(p.position + hr + hu);
            c[2] = m.MultiplyPoint3(p.position + hr - hu);
            c[3] = m.MultiplyPoint3(p.position - hr - hu);
        }
        else if (mode == kParticleStretched || mode == kParticleStretchedAhead)
        {
            const Vector3f v = p.velocity - s.cameraVelocity * s.cameraVelocityScale;
            const float sqr = SqrMagnitude(v);
            const float a = sqr > kSmallSqr ? s.velocityScale + s.lengthScale * p.size / std::sqrt(sqr) : 0.0f;
            const Vector3f head = view;
            Vector3f tail;
            float nx, ny;
            if (mode == kParticleStretched)
            {
                tail = m.MultiplyPoint3(p.position - v * a);
                nx = tail.y * head.z - tail.z * head.y;
                ny = tail.z * head.x - tail.x * head.z;
            }
            else
            {
                tail = m.MultiplyPoint3(p.position + v * a);
                float ex = tail.x - head.x, ey = tail.y - head.y;
                if (ex * ex + ey * ey < kSmallSqr)
                {
                    ex = 1.0f;
                    ey = 0.0f;
                }
                nx = -ey;
                ny = ex;
            }
            const float length = std::sqrt(nx * nx + ny * ny);
            if (length != 0.0f)
            {
                nx /= length;
                ny /= length;
            }
            const float h = std::min(s.slope * tail.z + s.offset, p.size) * 0.5f;
            c[0] = Vector3f(head.x + h * nx, head.y + h * ny, head.z);
            c[1] = Vector3f(tail.x + h * nx, tail.y + h * ny, tail.z);
            c[2] = Vector3f(tail.x - h * nx, tail.y - h * ny, tail.z);
            c[3] = Vector3f(head.x - h * nx, head.y - h * ny, head.z);
        }
        ColorRGBA32 color = p.color;
        if (s.swapRedBlue)
            std::swap(color.r, color.b);
        if (s.frameCount == 0)
        {
            SetCorner(out[0], c[0], color, 0, 1);
            SetCorner(out[1], c[1], color, 1, 1);
            SetCorner(out[2], c[2], color, 1, 0);
            SetCorner(out[3], c[3], color, 0, 0);
        }
        else
        {
            const RectT<float>& f = s.frames[ParticleFrameIndex(p.energy, p.startEnergy, s.framesPerLife, s.frameCount)];
            SetCorner(out[0], c[0], color, f.x, f.y + f.height);
            SetCorner(out[1], c[1], color, f.x + f.width, f.y + f.height);
            SetCorner(out[2], c[2], color, f.x + f.width, f.y);
            SetCorner(out[3], c[3], color, f.x, f.y);
        }
    }
}

ParticleRenderer::ParticleRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererParticle, label, mode)
    , m_UVFrames(MemLabelId(kMemParticlesId, get_current_allocation_root_header_internal()))
{
    SetVisible(false);
}

ParticleRenderer::~ParticleRenderer()
{
}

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
    m_MaxParticleSize = m_MaxParticleSize > 0.0f ? m_MaxParticleSize : 0.0f;
    if (m_UVAnimation.xTile <= 0)
        m_UVAnimation.xTile = 1;
    if (m_UVAnimation.yTile <= 0)
        m_UVAnimation.yTile = 1;
    m_UVAnimation.cycles = m_UVAnimation.cycles > 0.0f ? m_UVAnimation.cycles : 0.0f;
}

void ParticleRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GenerateUVFrames();
}

void ParticleRenderer::GenerateUVFrames()
{
    if (m_UVAnimation.xTile <= 0)
        m_UVAnimation.xTile = 1;
    if (m_UVAnimation.yTile <= 0)
        m_UVAnimation.yTile = 1;
    m_UVFrames.clear_dealloc();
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
    m_UVFrames.resize_uninitialized(size_t(count));
    for (int64_t i = 0; i < count; ++i)
        m_UVFrames[size_t(i)] = RectT<float>(float(i % x) * w, 1.0f - h - float(i / x) * h, w, h);
}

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

ParticleEmitter* ParticleRenderer::GetEmitter() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<ParticleEmitter*>(go->QueryComponentImplementation(ClassID(ParticleEmitter))) : nullptr;
}

void ParticleRenderer::UpdateParticleRenderer()
{
    UpdateManagerState(true);
}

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
    MinMaxAABB box = emitter->GetPrivateInfo().aabb;
    if (m_StretchParticles == kParticleStretched)
        AdjustBoundsForStretch(*emitter, box);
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
            setup.slope = -farWidth * m_MaxParticleSize / camera->GetFar();
            setup.offset = 0.0f;
        }
        if (m_StretchParticles == kParticleSortedBillboard && particles.size() >= 2)
            SortParticlesBackToFront(particles, setup.toView);
        setup.frames = m_UVFrames.data();
        setup.frameCount = int(m_UVFrames.size());
        const float perLife = float(setup.frameCount) * m_UVAnimation.cycles;
        setup.framesPerLife = perLife < float(1 << 30) ? int(perLife) : (1 << 30);
        setup.swapRedBlue = gGraphicsCaps.needsToSwizzleVertexColors;

        const uint32_t vertexCount = uint32_t(particles.size() * 4);
        DynamicVBO& vbo = device.GetDynamicVBO();
        void* vertices = nullptr;
        if (vbo.GetChunk(kQuadChannels, vertexCount, 0, DynamicVBO::kDrawQuads, &vertices, nullptr))
        {
            FillParticleQuads(particles.data(), particles.size(), setup, static_cast<ParticleVertex*>(vertices));
            vbo.ReleaseChunk(vertexCount, 0);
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
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)
IMPLEMENT_CLASS(ParticleRenderer)
