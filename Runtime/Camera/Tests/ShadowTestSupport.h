#pragma once
// A current quality level the shadow tests can edit, and a camera frame
// (perspective, at the origin, looking down -z) for caster volumes.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraUtility/CameraUtil.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"

#include <gtest/gtest.h>

class ScopedQualitySettings
{
public:
    ScopedQualitySettings()
    {
        StartSceneForTests(); // the classes must be registered first
        m_Saved = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
        m_Quality = static_cast<QualitySettings*>(
            Object::Produce(ClassID(QualitySettings), 0, kMemBaseObject, kCreateObjectDefault));
        m_Quality->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
    }
    ~ScopedQualitySettings()
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Saved);
        DestroySingleObject(m_Quality);
    }
    ScopedQualitySettings(const ScopedQualitySettings&) = delete;
    ScopedQualitySettings& operator=(const ScopedQualitySettings&) = delete;

    QualitySettings::QualitySetting& Level() { return m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())]; }

private:
    QualitySettings* m_Quality;
    Object* m_Saved;
};

// 90 degrees, square, near 1, far 100, at the origin looking down -z.
struct ShadowFrustum
{
    Matrix4x4f worldToClip;
    Matrix4x4f clipToWorld;
    Plane planes[6];

    explicit ShadowFrustum(float farDistance = 100.0f)
    {
        worldToClip.SetPerspective(90.0f, 1.0f, 1.0f, farDistance);
        InvertMatrix4x4_Full(worldToClip.GetPtr(), clipToWorld.GetPtr());
        ExtractProjectionPlanes(worldToClip, planes);
    }
};
