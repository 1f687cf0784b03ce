// A camera drawn once per eye on a stereoscopic screen: both eyes are culled
// first (scripts see OnPreCull twice), then each is drawn into its own
// stereo target with its view shifted sideways and its frustum sheared
// towards the convergence distance. The camera's matrices come back as they
// were.

#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cmath>

StereoProjectionParams Camera::GetStereoProjectionParams() const
{
    const Matrix4x4f& view = GetWorldToCameraMatrix();
    StereoProjectionParams params;
    params.position = GetPosition();
    params.worldToCameraColumn0 = Vector3f(view.Get(0, 0), view.Get(1, 0), view.Get(2, 0));
    params.separation = m_StereoSeparation;
    params.convergence = m_StereoConvergence;
    params.nearClip = m_NearClip;
    params.farClip = m_FarClip;
    params.fieldOfView = m_FieldOfView;
    params.aspect = m_Aspect;
    return params;
}

void Camera::BuildMatricesForStereo(const StereoProjectionParams& params, float eyeSign, Matrix4x4f& view, Matrix4x4f& projection)
{
    const float d = params.separation;
    const float n = params.nearClip;
    const float halfFov = params.fieldOfView * 0.5f * float(M_PI) / 180.0f;
    view.Get(0, 3) += eyeSign * 0.5f * d;
    // A convergence of 0 (or a degenerate frustum) has no finite shear: the
    // eye keeps the camera's frustum rather than an infinite one.
    const float shear = eyeSign * (0.5f * d * n / params.convergence) / (n * std::tan(halfFov) * params.aspect);
    if (std::isfinite(shear))
        projection.Get(0, 2) -= shear;
}

void Camera::RenderStereo(int renderFlags)
{
    const Matrix4x4f savedView = GetWorldToCameraMatrix();
    const Matrix4x4f savedProjection = GetProjectionMatrix();
    const bool savedImplicitView = m_ImplicitWorldToCameraMatrix;
    const bool savedImplicitProjection = m_ImplicitProjectionMatrix;
    // Setting an eye's projection moves the skybox's source too.
    const Matrix4x4f savedSkyboxSource = m_SkyboxProjectionSource;
    const bool savedImplicitSkybox = m_ImplicitSkyboxProjectionMatrix;

    const StereoProjectionParams params = GetStereoProjectionParams();
    Matrix4x4f views[2] = {savedView, savedView};
    Matrix4x4f projections[2] = {savedProjection, savedProjection};
    BuildMatricesForStereo(params, -1.0f, views[0], projections[0]);
    BuildMatricesForStereo(params, 1.0f, views[1], projections[1]);

    CameraCullingParameters parameters;
    parameters.cullingCamera = this;
    parameters.cullFlag = kCullFlagNeedsLighting | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0);
    CullResults results[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        SetWorldToCameraMatrix(views[eye]);
        SetProjectionMatrix(projections[eye]);
        CustomCull(parameters, results[eye]);
    }

    if (GetEnabled())
    {
        GfxDevice& device = GetGfxDevice();
        for (int eye = 0; eye < 2; ++eye)
        {
            device.SetStereoTarget(StereoscopicEye(eye));
            SetWorldToCameraMatrix(views[eye]);
            SetProjectionMatrix(projections[eye]);
            // The second eye draws the same one-frame renderers.
            Render(results[eye], eye == 0 ? renderFlags | kRenderFlagDontClearIntermediate : renderFlags);
        }
        device.SetStereoTarget(kStereoscopicEyeLeft);
    }

    m_WorldToCameraMatrix = savedView;
    m_ProjectionMatrix = savedProjection;
    m_ImplicitWorldToCameraMatrix = savedImplicitView;
    m_ImplicitProjectionMatrix = savedImplicitProjection;
    m_SkyboxProjectionSource = savedSkyboxSource;
    m_ImplicitSkyboxProjectionMatrix = savedImplicitSkybox;
    m_DirtyWorldToClipMatrix = true;
}
