#pragma once
// The load repair of stored physics values: a NaN takes the field's default,
// an infinite or huge value the nearest end of the range the simulation can
// hold. A value already in range is kept as it is. The repair notes whether
// it changed anything, so the object warns once, naming itself.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <string>

class StoredValueRepair
{
public:
    // NaN: the fallback; otherwise clamped into [lo, hi].
    float Within(float value, float fallback, float lo, float hi)
    {
        const float repaired = ClampOr(value, fallback, lo, hi);
        Note(repaired, value);
        return repaired;
    }

    // Each component on its own, within [-limit, limit].
    Vector3f Within(const Vector3f& value, const Vector3f& fallback, float limit)
    {
        return Vector3f(Within(value.x, fallback.x, -limit, limit), Within(value.y, fallback.y, -limit, limit),
                        Within(value.z, fallback.z, -limit, limit));
    }

    // What a kit cannot make at 0 or below: NaN, 0 and negative values take
    // the fallback, values past hi become hi.
    float Positive(float value, float fallback, float hi)
    {
        const float repaired = !(value > 0.0f) ? fallback : (value > hi ? hi : value);
        Note(repaired, value);
        return repaired;
    }

    // NaN and infinities: the fallback; finite values are kept.
    float Finite(float value, float fallback)
    {
        const float repaired = std::isfinite(value) ? value : fallback;
        Note(repaired, value);
        return repaired;
    }

    // The fallback where the caller found the value unusable.
    float Unless(bool usable, float value, float fallback)
    {
        if (usable)
            return value;
        m_Repaired = true;
        return fallback;
    }

    bool Repaired() const { return m_Repaired; }

    void WarnIfRepaired(const Object& object, const char* className) const
    {
        if (!m_Repaired)
            return;
        const std::string message = std::string(className) + " '" + object.GetName() +
                                    "': stored values that cannot be simulated (NaN, infinite or too large) were repaired.";
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, object.GetInstanceID());
    }

private:
    void Note(float repaired, float value)
    {
        // A NaN never equals itself: a NaN kept counts as repaired too.
        if (!(repaired == value))
            m_Repaired = true;
    }

    bool m_Repaired = false;
};
