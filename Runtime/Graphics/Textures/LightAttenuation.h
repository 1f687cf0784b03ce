#pragma once
// The lights' attenuation law at a normalised squared distance: the light's
// own attenuation and the built-in attenuation ramp both use it, so the two
// agree.

// 1 / (1 + 25 d) below d = 0.64, then faded linearly to 0 at d = 1; 0 beyond.
inline float AttenuateLightNormalized(float d)
{
    const float fadeStart = 0.64000005f; // 0.8² in single precision
    const float attenuation = 1.0f / (25.0f * d + 1.0f);
    if (d < fadeStart)
        return attenuation;
    if (d > 1.0f)
        return 0.0f;
    return attenuation * ((d - fadeStart) / -0.35999995f + 1.0f);
}
