/*
 * Draws a material over renderers already culled for the current camera, using matrices built from
 * the object's transform and the view volume fields. AddToManager enters the projector at a render
 * queue; RenderRenderable then asks SetupProjectorSettings for world-space matrices and a pass
 * count, and combines the matrices with each accepted renderer's world matrix. CheckConsistency
 * repairs fields that cannot be projected with, but values set by scripts can reach drawing
 * without it, so the drawing path tests the planes itself. The device's view and world matrices
 * are shared state and are put back after the draws.
 */
#include "Runtime/Camera/Projector.h"

#include "External/tessaline/Library/ShaderTags.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/BitField.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"

#include <cmath>

namespace
{
const int kCompactViewMetaFlag = 2048;
const int kOpaqueQueue = 2000;
// Just past the opaque queues: the receivers are in the depth buffer.
const int kAfterOpaqueQueue = 2501;
// Serves both as the smallest perspective near distance and as the smallest gap between the two
// planes.
const float kMinimumDepthRange = 0.01f;
const float kMinimumMagnitude = 1e-8f;

// Built-in matrix slots of the three projector matrices.
enum
{
    kShaderMatProjector = 10,
    kShaderMatProjectorDistance = 11,
    kShaderMatProjectorClip = 12
};

// The right-hand matrix acts on a point first, so the nested products below read from right to
// left.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

Matrix4x4f ScaleMatrix(const Vector3f& s)
{
    Matrix4x4f m;
    m.SetScale(s);
    return m;
}

Matrix4x4f TranslateMatrix(const Vector3f& t)
{
    Matrix4x4f m;
    m.SetTranslate(t);
    return m;
}

// The identity with its first row replaced by (0, 0, 1, 0): the first
// output component is the input z.
Matrix4x4f DepthToFirstComponent()
{
    Matrix4x4f m;
    m.SetIdentity();
    // The other rows stay as they are: (3, 4, 5, 1) becomes (5, 4, 5, 1).
    m.Get(0, 0) = 0.0f;
    m.Get(0, 2) = 1.0f;
    return m;
}

// Pushes values too close to zero out to the minimum while keeping their sign: -1e-9 becomes -1e-8
// and 0 becomes 1e-8. NaN fails both comparisons and also becomes 1e-8.
float KeepMagnitude(float value)
{
    if (std::fabs(value) >= kMinimumMagnitude)
        return value;
    return value < 0.0f ? -kMinimumMagnitude : kMinimumMagnitude;
}

bool IgnoresProjectors(const Tovix::Material& material)
{
    // The tag IDs are looked up once, on the first call, since this runs for each material slot of
    // each receiver and pass.
    static const int tag = Tessaline::GetShaderTagID("IGNOREPROJECTOR");
    static const int yes = Tessaline::GetShaderTagID("true");
    const Shader* shader = material.GetShader();
    // A receiver material without a shader, or whose shader has no parsed form, counts as
    // accepting projectors.
    return shader != nullptr && shader->GetTessalineShader() != nullptr && shader->GetTessalineShader()->GetTag(tag, false) == yes;
}
} // namespace

Projector::Projector(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_NearClipPlane(0.1f)
    , m_FarClipPlane(100.0f)
    , m_FieldOfView(60.0f)
    , m_AspectRatio(1.0f)
    , m_Orthographic(false)
    , m_OrthographicSize(10.0f)
    , m_IgnoreLayers(0)
{
}

Projector::~Projector()
{
    // The render manager must never call a destroyed projector.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(this);
}

void Projector::InitializeClass()
{
    // The last argument has to match the name used in Transfer, so that data stored under the
    // older name reaches the field.
    RegisterAllowNameConversion("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterAllowNameConversion("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

// Restores the constructor's values but leaves m_Material as it is.
void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers = 0;
}

template<class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", kCompactViewMetaFlag);
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", kCompactViewMetaFlag);
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", kCompactViewMetaFlag);
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material", kCompactViewMetaFlag);
    // The mask travels through a temporary BitField and is copied back afterwards. Without the
    // copy, a value being read would be lost; when writing, it changes nothing.
    BitField ignoreLayers(m_IgnoreLayers);
    transfer.Transfer(ignoreLayers, "m_IgnoreLayers");
    m_IgnoreLayers = ignoreLayers.m_Bits;
}

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    float& n = m_NearClipPlane;
    float& f = m_FarClipPlane;
    // A stored NaN plane takes the smallest depth (near) or range (far): the
    // comparisons below would keep it.
    if (std::isnan(n))
        n = kMinimumDepthRange;
    if (m_Orthographic)
    {
        // An orthographic volume may have a negative near plane or a far plane below the near one,
        // so only the gap is enforced, on the side where far already lies. With near 5, far 4.995
        // becomes 4.99 and far 5 becomes 5.01. The negated test also catches a NaN far plane.
        if (!(std::fabs(f - n) >= kMinimumDepthRange))
            f = f < n ? n - kMinimumDepthRange : n + kMinimumDepthRange;
    }
    else
    {
        // Near is repaired first because the far limit is derived from it. A perspective volume
        // needs a positive near plane with far beyond it: near -1 and far 0 become 0.01 and 0.02.
        if (n < kMinimumDepthRange)
            n = kMinimumDepthRange;
        if (!(f >= n + kMinimumDepthRange))
            f = n + kMinimumDepthRange;
    }
    m_FieldOfView = KeepMagnitude(m_FieldOfView);
    m_AspectRatio = KeepMagnitude(m_AspectRatio);
    m_OrthographicSize = KeepMagnitude(m_OrthographicSize);
}

Tovix::Material* Projector::GetMaterial() const
{
    return m_Material;
}

void Projector::SetMaterial(Tovix::Material* material)
{
    m_Material = PPtr<Tovix::Material>(material);
}

void Projector::AddToManager()
{
    RenderManager& manager = GetRenderManager();
    // Removing first keeps a repeated call from leaving the projector registered twice, perhaps at
    // two queues.
    manager.RemoveCameraRenderable(this);
    int queue = kAfterOpaqueQueue;
    if (const Tovix::Material* material = GetMaterial())
    {
        queue = material->GetActualRenderQueue();
        // Only the exact opaque queue is moved: 2000 becomes 2501, while 2450 or 3000 is used
        // unchanged.
        if (queue == kOpaqueQueue)
            queue = kAfterOpaqueQueue;
    }
    manager.AddCameraRenderable(this, queue);
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(this);
}

Matrix4x4f Projector::CalculateProjectionMatrix() const
{
    Matrix4x4f projection;
    if (m_Orthographic)
    {
        // The size is half the volume's height, and the aspect ratio widens it: size 10 with
        // aspect 2 spans -20 to 20 in x and -10 to 10 in y.
        const float s = m_OrthographicSize, a = m_AspectRatio;
        projection.SetOrtho(-s * a, s * a, -s, s, m_NearClipPlane, m_FarClipPlane);
    }
    else
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    // Settings it cannot project with give no infinite matrix to its materials.
    if (!AllFinite(projection.GetPtr(), 16))
        projection.SetIdentity();
    return projection;
}

// Maps world space to the projector's clip space, the same product as frustumMatrix. It needs a
// game object. The transform's scale is left out, so scaling the object does not resize the
// volume.
Matrix4x4f Projector::GetProjectorToPerspectiveMatrix() const
{
    const Matrix4x4f world = GetGameObject().GetTransform().GetWorldToLocalMatrixNoScale();
    return Product(Product(CalculateProjectionMatrix(), ScaleMatrix(Vector3f(1, 1, -1))), world);
}

// Fills the matrices for world-space input; the caller multiplies in each receiver's object
// matrix. A game object must be present and the planes must differ, which RenderRenderable checks
// beforehand. A null material is accepted and gives zero passes.
void Projector::SetupProjectorSettings(Tovix::Material* material, ProjectorRenderSettings& settings)
{
    const float n = m_NearClipPlane, f = m_FarClipPlane;
    const Matrix4x4f P = CalculateProjectionMatrix();
    // The projection looks down -z while the projector looks along +z, so z is flipped before
    // projecting.
    const Matrix4x4f Z = ScaleMatrix(Vector3f(1, 1, -1));
    const Matrix4x4f W = GetGameObject().GetTransform().GetWorldToLocalMatrixNoScale();
    const Matrix4x4f R = DepthToFirstComponent();

    // Halving x and y and then adding 0.5 after the projection turns the clip range -1 to 1 into
    // texture coordinates 0 to 1. The offset is multiplied by w, so it still comes out as 0.5
    // after the perspective divide.
    settings.projectorMatrix =
        Product(Product(Product(Product(TranslateMatrix(Vector3f(0.5f, 0.5f, 0.0f)), P), Z), ScaleMatrix(Vector3f(0.5f, 0.5f, 1.0f))), W);
    // With far at 100, a point at depth 50 gets 0.5.
    const float invFar = 1.0f / f;
    settings.distanceMatrix = Product(Product(R, ScaleMatrix(Vector3f(invFar, invFar, invFar))), W);
    const float invRange = 1.0f / (f - n);
    // Near is subtracted before scaling, giving (depth - near) / (far - near). With planes 10 and
    // 110, depth 60 gives 0.5.
    settings.clipMatrix =
        Product(Product(Product(R, ScaleMatrix(Vector3f(invRange, invRange, invRange))), TranslateMatrix(Vector3f(-n, -n, -n))), W);
    settings.frustumMatrix = Product(Product(P, Z), W);

    settings.material = material;
    settings.shader = material != nullptr ? material->GetShader() : nullptr;
    settings.subShaderIndex = 0;
    const Tessaline::IntShader* intShader = settings.shader != nullptr ? settings.shader->GetTessalineShader() : nullptr;
    // Passes are counted in the same subshader that subShaderIndex selects, so the two must change
    // together.
    settings.passCount = intShader != nullptr && intShader->GetSubShaderCount() > 0 ? intShader->GetSubShader(0).GetValidPassCount() : 0;
}

// Skips cameras that draw with a replacement shader, then draws the accepted receivers pass by
// pass. The early returns come before any device state is changed; a return added after the
// matrices are saved would have to restore them.
void Projector::RenderRenderable(const CullResults& cullResults)
{
    Tovix::Material* material = GetMaterial();
    if (material == nullptr || cullResults.shaderReplaceData.replacementShader != nullptr)
        return;
    // Scripts may set equal planes: such a volume holds nothing, and its
    // matrices would be infinite.
    if (!std::isfinite(1.0f / (m_FarClipPlane - m_NearClipPlane)))
        return;
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    const Tovix::GameObject* go = GetGameObjectPtr();
    // The camera must see the projector's own layer; layer 8, for example, is tested with bit 256.
    if (camera == nullptr || go == nullptr || (camera->GetCullingMask() & (1u << go->GetLayer())) == 0)
        return;

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();

    ProjectorRenderSettings settings;
    SetupProjectorSettings(material, settings);
    Plane planes[6];
    ExtractProjectionPlanes(settings.frustumMatrix, planes);

    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    for (const VisibleNode& node : cullResults.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        // The bounds recorded at culling are tested first, so rejected nodes never pay for a
        // transform refresh. A set bit in m_IgnoreLayers excludes that layer.
        if (renderer == nullptr || !IntersectAABBFrustumFull(node.transformInfo.worldAABB, planes) ||
            (m_IgnoreLayers & (1u << renderer->GetLayer())) != 0)
            continue;
        // Refreshes the renderer's transform when it is marked dirty.
        const TransformInfo& info = renderer->GetTransformInfo();
        const Matrix4x4f& object = info.worldMatrix;
        // Multiplying by the object matrix lets shaders feed in object-space positions. These must
        // be set anew for each receiver, before its passes are applied.
        params.SetMatrixParam(kShaderMatProjector, Product(settings.projectorMatrix, object));
        params.SetMatrixParam(kShaderMatProjectorDistance, Product(settings.distanceMatrix, object));
        params.SetMatrixParam(kShaderMatProjectorClip, Product(settings.clipMatrix, object));
        SetupObjectMatrix(object, info.transformType);
        for (int pass = 0; pass < settings.passCount; ++pass)
        {
            // The projector's material is applied once per pass and then shared by all of the
            // renderer's subsets.
            const ChannelAssigns* channels = material->SetPassWithShader(pass, settings.shader, settings.subShaderIndex);
            if (channels == nullptr)
                continue;
            for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            {
                // The receiver's material only decides whether its slot is drawn; an empty slot is
                // still drawn.
                const Tovix::Material* receiver = renderer->GetMaterial(slot);
                if (receiver != nullptr && IgnoresProjectors(*receiver))
                    continue;
                renderer->Render(renderer->GetSubsetIndex(slot), *channels);
            }
        }
    }
    // SetupObjectMatrix changes the device's matrices for each receiver, so whatever is drawn next
    // needs the saved ones.
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

IMPLEMENT_OBJECT_SERIALIZE(Projector)
IMPLEMENT_CLASS_HAS_INIT(Projector)
