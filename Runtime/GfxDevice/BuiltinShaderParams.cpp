/*
 * Records where a GPU program wants its instance parameters and turns vertex lights into shader
 * vectors. The Check methods look a name up among the instance parameters and fill the matching
 * table entry, which otherwise keeps the constructor's -1. SetupVertexLightParams reads the view
 * matrix from the value store and writes four vectors back to it, so the view matrix must be set
 * before the lights. The two SetBuiltin functions write by name to the current device's store.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cmath>

BuiltinShaderParamIndices::BuiltinShaderParamIndices()
{
    for (MatrixParamData& m : mat)
    {
        m.gpuIndex = -1;
        m.rows = 0;
        m.cols = 0;
    }
    for (VectorParamData& v : vec)
    {
        v.gpuIndex = -1;
        v.dim = 0;
    }
}

bool BuiltinShaderParamIndices::CheckMatrixParam(const char* name, int index, int rowCount, int colCount, int)
{
    int param;
    // param is read only after the lookup succeeded; for an unknown name the table is left alone.
    if (!IsShaderInstanceMatrixParam(name, &param))
        return false;
    mat[param].gpuIndex = index;
    mat[param].rows = int16_t(rowCount);
    mat[param].cols = int16_t(colCount);
    return true;
}

bool BuiltinShaderParamIndices::CheckVectorParam(const char* name, int index, int dim, int)
{
    int param;
    if (!IsShaderInstanceVectorParam(name, &param))
        return false;
    vec[param].gpuIndex = index;
    vec[param].dim = int16_t(dim);
    return true;
}

void SetupVertexLightParams(BuiltinShaderParamValues& values, int light, const GfxVertexLight& data)
{
    const Matrix4x4f& view = values.GetMatrixParam(kShaderMatView);

    values.SetVectorParam(kShaderVecLight0Diffuse + light, Vector4f(data.color[0], data.color[1], data.color[2], data.color[3]));

    // The multiplication leaves the view's translation out, which suits a direction; the branch
    // for other lights adds it by hand.
    const Vector3f pos = view.MultiplyVector3(Vector3f(data.position[0], data.position[1], data.position[2]));
    // The stored vector points towards the light and has w 0: under an identity view a light
    // shining along (0, -1, 0) becomes (0, 1, 0, 0).
    if (data.type == GfxVertexLight::kDirectional)
        values.SetVectorParam(kShaderVecLight0Position + light, Vector4f(-pos.x, -pos.y, -pos.z, 0.0f));
    else
    {
        const Vector3f t = view.GetPosition();
        values.SetVectorParam(kShaderVecLight0Position + light, Vector4f(pos.x + t.x, pos.y + t.y, pos.z + t.z, 1.0f));
    }

    const float rangeSq = data.range * data.range;
    if (data.spotAngle > 0.0f)
    {
        const float angle = data.spotAngle / 360.0f * 2.0f * 3.1415927f;
        const Vector3f dir = view.MultiplyVector3(Vector3f(data.spotDirection[0], data.spotDirection[1], data.spotDirection[2]));
        values.SetVectorParam(kShaderVecLight0SpotDirection + light, Vector4f(-dir.x, -dir.y, -dir.z, 0.0f));
        // For a 90 degree spot the cosines are cos 45 = 0.707 and cos 22.5 = 0.924, so the
        // attenuation vector starts with 0.707 and 1 / 0.217 = 4.61. A very narrow spot can round
        // both cosines to the same value, and the scale then falls back to 1 instead of dividing
        // by zero.
        const float cosHalf = std::cos(angle * 0.5f);
        const float cosQuarter = std::cos(angle * 0.25f);
        const float diff = cosQuarter - cosHalf;
        values.SetVectorParam(kShaderVecLight0Atten + light, Vector4f(cosHalf, diff != 0.0f ? 1.0f / diff : 1.0f, data.quadAtten, rangeSq));
    }
    else
    {
        // Written for non-spot lights too, so a slot that held a spot before keeps none of its
        // cone. A cosine limit of -1 excludes no angle.
        values.SetVectorParam(kShaderVecLight0SpotDirection + light, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
        values.SetVectorParam(kShaderVecLight0Atten + light, Vector4f(-1.0f, 1.0f, data.quadAtten, rangeSq));
    }
}

void SetBuiltinVector(const char* name, const Vector4f& value)
{
    // GetGfxDevice dereferences the device pointer, so the check has to come first.
    if (IsGfxDevice())
        GetGfxDevice().GetBuiltinParamValues().SetVectorParamByName(name, value);
}

void SetBuiltinMatrix(const char* name, const Matrix4x4f& value)
{
    if (IsGfxDevice())
        GetGfxDevice().GetBuiltinParamValues().SetMatrixParamByName(name, value);
}
