/*
 * Draws a material as a cube around the camera and wraps that in a component that stores the
 * material. RenderSkybox saves the device's matrices, lets SetSkyboxMatrices place the cube and
 * adjust the projection, then picks DrawSixSided or DrawCube by the pass count. Both draw the same
 * face table, the first using its texture coordinates and the second its positions as directions.
 * ClearWithSkybox first puts the camera's projection and view on the device, because RenderSkybox
 * itself sets no view matrix.
 */
#include "Runtime/Camera/Skybox.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Profiler/GPUProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/VBO.h"

#include <cstring>

namespace
{
ProfilerInformation gRenderSkyboxProfile("Camera.RenderSkybox", kProfilerRender);

const int kCompactViewMetaFlag = 2048;
// Position and first texture coordinate.
const uint32_t kSkyboxChannelMask = 9;
const int kSixSidedPassCount = 6;

// DrawSixSided copies these bytes straight into the vertex chunk, so the field order must stay
// position then texture coordinate, as kSkyboxChannelMask announces.
struct SkyboxVertex
{
    float x, y, z;
    float u, v;
};

// Six faces (+z, -z, +x, -x, +y, -y) of four vertices in drawing order.
const SkyboxVertex kSkyboxFaces[6][4] = {
    {{-1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}},
    {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}},
    {{1, 1, 1, 0, 1}, {1, 1, -1, 1, 1}, {1, -1, -1, 1, 0}, {1, -1, 1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}},
    {{-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}},
};

// Far plane pushed to infinity with depth just short of 1: the cube is never
// clipped and stays behind the scene.
void PushFarPlaneToInfinity(Matrix4x4f& projection, float nearClip)
{
    // With these entries clip z is -0.999999 z - 1.999999 n and w is -z. At z = -n that gives -n /
    // n = -1, the near plane; as z goes to minus infinity the ratio tends to 0.999999 and never
    // reaches 1.
    projection.Get(2, 2) = -0.999999f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = -1.999999f * nearClip;
}

// A uniform scale by s, translated to the eye.
Matrix4x4f CubeAroundEye(const Camera& camera, float s)
{
    Matrix4x4f world;
    world.SetScale(Vector3f(s, s, s));
    const Vector3f eye = camera.GetPosition();
    world.Get(0, 3) = eye.x;
    world.Get(1, 3) = eye.y;
    world.Get(2, 3) = eye.z;
    return world;
}

// The stereo branch returns before the projection is touched, so the cube has to fit the
// projection already on the device. For a far plane of 1000 the scale is about 571.6 and the
// corners lie 990 from the eye. Otherwise the cube reaches ten times the far distance and depends
// on the pushed far plane not to be clipped.
void SetSkyboxMatrices(GfxDevice& device, const Camera& camera)
{
    const float farClip = camera.GetFar();
    if (camera.GetStereoEnabled())
    {
        // Corners at sqrt(3) * s lie at 0.99 far: inside the eye's own projection.
        device.SetWorldMatrix(CubeAroundEye(camera, farClip * 0.99f * 0.57735026f).GetPtr());
        return;
    }
    const float nearClip = camera.GetNear() * 0.01f;
    device.SetWorldMatrix(CubeAroundEye(camera, farClip * 10.0f).GetPtr());
    Matrix4x4f projection;
    // From the identity, the pushed entries make w equal to 1 - z, so an orthographic camera still
    // sees the sky in perspective, about 90 degrees across both axes for so large a cube.
    if (camera.GetOrthographic())
        projection.SetIdentity();
    else
        camera.GetSkyboxProjectionMatrix(nearClip, projection);
    // Must follow both branches, since each fills the whole matrix and would overwrite the three
    // entries.
    PushFarPlaneToInfinity(projection, nearClip);
    device.SetProjectionMatrix(projection);
}

// The face index doubles as the pass index, so the caller must have checked that there are six
// passes.
void DrawSixSided(GfxDevice& device, Tovix::Material& material, Shader* shader, int subShader)
{
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (int face = 0; face < 6; ++face)
    {
        void* vb = nullptr;
        void* ib = nullptr;
        // A refused chunk costs this one face; the loop goes on with the next.
        if (!vbo.GetChunk(kSkyboxChannelMask, 4, 0, DynamicVBO::kDrawQuads, &vb, &ib) || vb == nullptr)
            continue;
        std::memcpy(vb, kSkyboxFaces[face], sizeof(kSkyboxFaces[face]));
        vbo.ReleaseChunk(4, 0);
        // Null channels mean the pass could not be used, and the filled chunk is then left
        // undrawn.
        const ChannelAssigns* channels = material.SetPassWithShader(face, shader, subShader);
        if (channels != nullptr)
            vbo.DrawChunk(*channels);
        GPUProfiler::GPUTimeSample();
    }
}

// A pass count of 0, which is also what a null shader yields, draws nothing.
void DrawCube(GfxDevice& device, Tovix::Material& material, Shader* shader, int subShader, int passCount)
{
    for (int pass = 0; pass < passCount; ++pass)
    {
        material.SetPassWithShader(pass, shader, subShader);
        device.ImmediateBegin(kPrimitiveQuads);
        for (const auto& face : kSkyboxFaces)
            for (const SkyboxVertex& v : face)
            {
                // The coordinate has to be set before its vertex. The corner (-1, 1, 1) thus
                // samples the direction (-1, 1, 1), whatever the scale in the world matrix.
                device.ImmediateTexCoordAll(v.x, v.y, v.z);
                device.ImmediateVertex(v.x, v.y, v.z);
            }
        device.ImmediateEnd();
        GPUProfiler::GPUTimeSample();
    }
}
} // namespace

Skybox::Skybox(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

Skybox::~Skybox()
{
}

template<class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", kCompactViewMetaFlag);
}

Tovix::Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox;
}

void Skybox::SetMaterial(Tovix::Material* material)
{
    m_CustomSkybox = PPtr<Tovix::Material>(material);
}

void Skybox::RenderSkybox(Tovix::Material* material, const Camera& camera)
{
    if (material == nullptr)
        return;
    ProfilerScope sample(gRenderSkyboxProfile, &camera);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(gRenderSkyboxProfile.name);
    {
        Shader* shader = material->GetShader();
        // Taken before SetSkyboxMatrices overwrites the world and projection matrices. The inner
        // block bounds its lifetime, so the matrices are back before the profile event ends.
        DeviceMVPMatricesState savedMatrices(device);
        SetSkyboxMatrices(device, camera);
        // The pass count and every pass applied come from one sub-shader:
        // the active one.
        const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
        const int passCount = shader != nullptr ? shader->GetPassCount() : 0;
        if (passCount == kSixSidedPassCount)
            DrawSixSided(device, *material, shader, subShader);
        else
            DrawCube(device, *material, shader, subShader, passCount);
    }
    device.EndProfileEvent();
}

void ClearWithSkybox(bool clearDepth, const Camera* camera)
{
    if (camera == nullptr)
        return;
    Tovix::Material* material = camera->GetSkyboxMaterial();
    // This return comes before the clear, so clearDepth has no effect without a material.
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    camera->GetSkyboxProjectionMatrix(camera->GetNear(), projection);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    SetClippingPlaneShaderProps(device);
    if (clearDepth)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Depth is cleared to 1, just behind the cube, whose depth stays short of 1.
        GraphicsHelper::Clear(6, black, 1.0f, 0);
    }
    Skybox::RenderSkybox(material, *camera);
}

IMPLEMENT_OBJECT_SERIALIZE(Skybox)
IMPLEMENT_CLASS(Skybox)
