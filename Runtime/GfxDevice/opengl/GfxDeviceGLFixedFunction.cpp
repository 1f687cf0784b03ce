// The fixed-function half of the GL device: matrices, lighting, material and
// fog, each GL call guarded by the shadow state (matrix loads and colour are
// sent every time).
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLExtensions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Math/FiniteChecks.h"

#include <algorithm>
#include <cstring>

// Feeds transforms, lighting, material and fog to GL's fixed pipeline, and puts matrices and
// lights into the built-in values that programs read. The matrix setters depend on order:
// projection before view, because the view setter computes their product, and view before world,
// because setting the view resets the world to identity. Most other setters compare with m_State,
// send what differs and then record it, so a GL change made without updating m_State would leave
// later calls skipped wrongly. Light positions and colours go out on every SetLight call.
static const GLenum kFogModeGL[4] = {GL_LINEAR, GL_LINEAR, GL_EXP, GL_EXP2};
// Indexed by ColorMaterialMode. Entry 0 is a filler that never reaches GL, since SetFFLighting
// looks up only modes 1 and 2.
static const GLenum kColorMatModeGL[3] = {0, GL_EMISSION, GL_AMBIENT_AND_DIFFUSE};

// out = a × b, column-major.
static void MultiplyMatrices(const float a[16], const float b[16], float out[16])
{
    // The element at (row, column) is stored at column * 4 + row, so out[12] = a[0]*b[12] +
    // a[4]*b[13] + a[8]*b[14] + a[12]*b[15]. out must not overlap a or b, which are still being
    // read while it is written.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[column * 4 + k];
            out[column * 4 + row] = sum;
        }
}

// Exact comparison, with no tolerance: a colour holding a NaN never matches and is therefore sent
// again each time.
static bool SameColor(const float a[4], const float b[4])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

void GfxDeviceGL::SetProjectionMatrix(const float matrix[16])
{
    memcpy(m_ProjectionMatrix.GetPtr(), matrix, 16 * sizeof(float));
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, m_ProjectionMatrix);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(matrix);
    // SetWorldMatrix loads without choosing a matrix mode, so leaving GL_PROJECTION selected would
    // make it overwrite the projection.
    glMatrixMode(GL_MODELVIEW);
}

void GfxDeviceGL::SetViewMatrix(const float matrix[16])
{
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix);
    memcpy(m_ViewMatrix.GetPtr(), matrix, 16 * sizeof(float));
    // Uses the projection stored last. A projection set after the view does not update this
    // product until SetViewMatrix runs again.
    MultiplyMatrices(m_ProjectionMatrix.GetPtr(), m_ViewMatrix.GetPtr(), m_ViewProjectionMatrix);
    // Programs and the light set-up read the view from the built-in values.
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, m_ViewMatrix);
    memcpy(m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj).GetPtr(), m_ViewProjectionMatrix,
           sizeof(m_ViewProjectionMatrix));
    // GL's modelview now holds the view alone, which corresponds to an identity world. Indices 0,
    // 5, 10 and 15, the multiples of 5, are the diagonal.
    for (int i = 0; i < 16; ++i)
        m_State.worldMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    memcpy(m_WorldMatrix.GetPtr(), m_State.worldMatrix, 16 * sizeof(float));
}

void GfxDeviceGL::SetWorldMatrix(const float matrix[16])
{
    memcpy(m_State.worldMatrix, matrix, sizeof(m_State.worldMatrix));
    memcpy(m_WorldMatrix.GetPtr(), matrix, 16 * sizeof(float));
    // Starting again from the view keeps successive world matrices from piling up; the modelview
    // becomes view × world.
    glLoadMatrixf(m_ViewMatrix.GetPtr());
    glMultMatrixf(matrix);
}

void GfxDeviceGL::GetMatrix(float outMatrix[16]) const
{
    glGetFloatv(GL_MODELVIEW_MATRIX, outMatrix);
}

void GfxDeviceGL::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    if (mode != m_State.normalization)
    {
        // GL_RESCALE_NORMAL corrects uniform scale only, while GL_NORMALIZE renormalizes each
        // normal under any transform. At most one of the two stays enabled.
        if (mode == kNormalizationScale)
        {
            glDisable(GL_NORMALIZE);
            glEnable(GL_RESCALE_NORMAL);
        }
        else if (mode == kNormalizationDisabled)
        {
            glDisable(GL_NORMALIZE);
            glDisable(GL_RESCALE_NORMAL);
        }
        else
        {
            glEnable(GL_NORMALIZE);
            glDisable(GL_RESCALE_NORMAL);
        }
        m_State.normalization = mode;
    }
    if (backface != m_State.appBackfaceMode)
    {
        m_State.appBackfaceMode = backface;
        ApplyFrontFace();
    }
}

void GfxDeviceGL::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    const int lighting = on ? 1 : 0;
    if (lighting != m_State.lighting)
    {
        if (on)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        m_State.lighting = lighting;
    }
    const int specular = separateSpecular ? 1 : 0;
    if (specular != m_State.separateSpecular)
    {
        if (separateSpecular)
        {
            // Separate specular keeps the highlight out of the texture stages and adds it after
            // them. GL_COLOR_SUM controls that addition when lighting is off.
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
            glEnable(GL_COLOR_SUM);
        }
        else
        {
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
            glDisable(GL_COLOR_SUM);
        }
        m_State.separateSpecular = specular;
    }
    if (colorMaterial != m_State.colorMaterial)
    {
        if (colorMaterial > 0 && colorMaterial < 3)
        {
            // The tracked property is chosen before enabling; otherwise the current colour would
            // at once overwrite whichever property was tracked before.
            glColorMaterial(GL_FRONT_AND_BACK, kColorMatModeGL[colorMaterial]);
            glEnable(GL_COLOR_MATERIAL);
        }
        else
        {
            glDisable(GL_COLOR_MATERIAL);
            // While tracking was on, GL took material values from vertex colours, so the cache no
            // longer describes them. -1 makes the next SetMaterial send all four.
            for (int i = 0; i < 4; ++i)
                m_State.matAmbient[i] = m_State.matDiffuse[i] = m_State.matSpecular[i] = m_State.matEmissive[i] =
                    -1.0f;
        }
        m_State.colorMaterial = colorMaterial;
    }
}

void GfxDeviceGL::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                              const float emissive[4], float shininess)
{
    struct Entry
    {
        const float* value;
        float* cache;
        GLenum name;
    };
    const Entry entries[4] = {{ambient, m_State.matAmbient, GL_AMBIENT},
                              {diffuse, m_State.matDiffuse, GL_DIFFUSE},
                              {specular, m_State.matSpecular, GL_SPECULAR},
                              {emissive, m_State.matEmissive, GL_EMISSION}};
    for (const Entry& e : entries)
    {
        if (SameColor(e.value, e.cache))
            continue;
        glMaterialfv(GL_FRONT, e.name, e.value);
        memcpy(e.cache, e.value, 4 * sizeof(float));
    }
    if (shininess != m_State.matShininess)
    {
        // Maps 0..1 onto GL's exponent range 0..128, so 0.5 becomes 64. The cache keeps the value
        // as passed, which is what the next call compares with.
        glMaterialf(GL_FRONT, GL_SHININESS, ClampOrLow(shininess, 0.0f, 1.0f) * 128.0f); // GL would keep a NaN
        m_State.matShininess = shininess;
    }
    // Colour material overrides these from the vertex colours.
    if (m_State.colorMaterial == kColorMatAmbientAndDiffuse)
        for (int i = 0; i < 4; ++i)
            m_State.matAmbient[i] = m_State.matDiffuse[i] = -1.0f;
    else if (m_State.colorMaterial == kColorMatEmission)
        for (int i = 0; i < 4; ++i)
            m_State.matEmissive[i] = -1.0f;
}

void GfxDeviceGL::SetColor(const float color[4])
{
    std::memcpy(m_LastColor, color, sizeof(m_LastColor));
    // Not compared with the last colour, because GL's current colour also changes elsewhere, for
    // instance through the glColor4f calls that ImmediateEnd replays.
    glColor4fv(color);
}

void GfxDeviceGL::SetAmbient(const float ambient[4])
{
    if (SameColor(ambient, m_State.ambient))
        return;
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    memcpy(m_State.ambient, ambient, sizeof(m_State.ambient));
}

void GfxDeviceGL::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= 8)
        return;
    DeviceStateGL::VertexLightStateGL& cache = m_State.vertexLights[light];
    const GLenum name = GL_LIGHT0 + light;
    if (cache.enabled != 1)
    {
        glEnable(name);
        cache.enabled = 1;
    }
    float position[4] = {data.position[0], data.position[1], data.position[2], data.position[3]};
    // With w = 0 GL expects the direction towards the light, while the data holds the direction it
    // shines in: (0, -1, 0, 0) is sent as (0, 1, 0, 0).
    if (data.position[3] == 0.0f)
    {
        position[0] = -position[0];
        position[1] = -position[1];
        position[2] = -position[2];
    }
    // GL transforms position and spot direction by the modelview current at this call, so equal
    // numbers may still mean a different light. The matrix that the light data is relative to must
    // already be loaded.
    glLightfv(name, GL_POSITION, position);
    if (data.spotAngle != -1.0f)
        glLightfv(name, GL_SPOT_DIRECTION, data.spotDirection);
    glLightfv(name, GL_DIFFUSE, data.color);
    glLightfv(name, GL_SPECULAR, data.color);
    static const float kNoAmbient[4] = {0, 0, 0, 0};
    glLightfv(name, GL_AMBIENT, kNoAmbient);
    // Intensity falls as 1 / (1 + q·d²): with q = 0.25 and distance 2 it is halved. The linear
    // term is not set here.
    if (data.quadAtten != cache.attenQuad)
    {
        glLightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
        glLightf(name, GL_QUADRATIC_ATTENUATION, data.quadAtten);
        cache.attenQuad = data.quadAtten;
    }
    if (data.spotAngle != cache.spotAngle)
    {
        // A spotAngle of -1 marks a light without a cone, for which GL's special cutoff of 180
        // gives light in all directions.
        if (data.spotAngle != -1.0f)
        {
            // spotAngle is the full cone and GL wants the half angle. 60 gives cutoff 30 and
            // exponent 12; 180 gives 90 and 0, so wider cones fade less towards the edge.
            glLightf(name, GL_SPOT_CUTOFF, data.spotAngle * 0.5f);
            glLightf(name, GL_SPOT_EXPONENT, 18.0f - data.spotAngle * 0.1f);
        }
        else
            glLightf(name, GL_SPOT_CUTOFF, 180.0f);
        cache.spotAngle = data.spotAngle;
    }
    // Programs read the same light from the built-in values.
    SetupVertexLightParams(light, data);
}

void GfxDeviceGL::DisableLights(int startLight)
{
    static const float kBlack[4] = {0, 0, 0, 0};
    // The limit keeps the loops inside both GL's light count and the eight cached entries.
    const int count = std::min(gGraphicsCaps.maxLights, 8);
    for (int i = std::max(startLight, 0); i < count; ++i)
    {
        // Only a known 0 is skipped; a light marked -1 by invalidation is still switched off.
        if (m_State.vertexLights[i].enabled == 0)
            continue;
        glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, kBlack);
        glDisable(GL_LIGHT0 + i);
        m_State.vertexLights[i].enabled = 0;
    }
    // Covers the skipped lights too, since GL's light enables do not affect the built-in values.
    // The diffuse parameters must be consecutive for the + i to work.
    for (int i = std::max(startLight, 0); i < count; ++i)
        m_BuiltinParamValues.SetVectorParam(kShaderVecLight0Diffuse + i, Vector4f(0, 0, 0, 0));
}

void GfxDeviceGL::EnableFog(const GfxFogParams& fog)
{
    m_CurrentFogMode = fog.mode;
    if (fog.mode != m_State.fogMode)
    {
        // A mode outside 0..3 falls back to entry 0, linear, which keeps the table lookup in
        // bounds.
        glFogi(GL_FOG_MODE, GLint(kFogModeGL[(fog.mode >= 0 && fog.mode < 4) ? fog.mode : 0]));
        // Enabling only on a mode change is enough, because DisableFog records mode 0 and the next
        // real mode then differs.
        glEnable(GL_FOG);
        m_State.fogMode = fog.mode;
    }
    if (fog.start != m_State.fogStart)
    {
        glFogf(GL_FOG_START, fog.start);
        m_State.fogStart = fog.start;
    }
    if (fog.end != m_State.fogEnd)
    {
        glFogf(GL_FOG_END, fog.end);
        m_State.fogEnd = fog.end;
    }
    if (fog.density != m_State.fogDensity)
    {
        glFogf(GL_FOG_DENSITY, fog.density);
        m_State.fogDensity = fog.density;
    }
    if (!SameColor(fog.color, m_State.fogColor))
    {
        glFogfv(GL_FOG_COLOR, fog.color);
        memcpy(m_State.fogColor, fog.color, sizeof(m_State.fogColor));
    }
}

void GfxDeviceGL::DisableFog()
{
    m_CurrentFogMode = 0;
    if (m_State.fogMode == 0)
        return;
    glFogf(GL_FOG_DENSITY, 0.0f);
    glDisable(GL_FOG);
    m_State.fogMode = 0;
    // Must match the zero just sent: re-enabling fog with density 0.02 then differs from the cache
    // and reaches GL.
    m_State.fogDensity = 0.0f;
}
