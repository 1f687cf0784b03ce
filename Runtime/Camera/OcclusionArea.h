#pragma once
// Marks a volume for which occlusion data is made. At run time it only
// stores its box and answers script properties. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

class OcclusionArea : public Tovix::Component
{
    REGISTER_DERIVED_CLASS(OcclusionArea, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass() {}
    static void CleanupClass() {}

    void Reset() override;

    Vector3f GetGlobalCenter() const;
    Vector3f GetGlobalExtents() const;

    // The script properties `center` and `size`.
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    bool GetIsViewVolume() const { return m_IsViewVolume; }

private:
    Vector3f m_Size;
    Vector3f m_Center;
    bool m_IsViewVolume;
};
