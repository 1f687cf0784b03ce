#pragma once
// Current values of the built-in shader parameters: one record per device,
// addressed by the indices of BuiltinShaderParamsNames.h. Renderers and cameras
// write them; property look-ups by a built-in name read them without a search.
//
// Each device owns one record; GetBuiltinParamValues() answers the record of
// the main-thread device (SetGfxDevice installs it) and, while there is no
// device, one process-wide record. Touch it only from the thread that owns
// the device.

#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class BuiltinShaderParamValues
{
public:
    BuiltinShaderParamValues();

    const Vector4f& GetVectorParam(int index) const { return m_VectorParamValues[index]; }
    Vector4f& GetWritableVectorParam(int index) { return m_VectorParamValues[index]; }
    void SetVectorParam(int index, const Vector4f& v) { m_VectorParamValues[index] = v; }

    const Matrix4x4f& GetMatrixParam(int index) const { return m_MatrixParamValues[index]; }
    Matrix4x4f& GetWritableMatrixParam(int index) { return m_MatrixParamValues[index]; }
    void SetMatrixParam(int index, const Matrix4x4f& m) { m_MatrixParamValues[index] = m; }

    // By name; a name that is no built-in of that kind changes nothing.
    void SetVectorParamByName(const char* name, const Vector4f& v)
    {
        const int index = FindVectorBuiltinParam(name);
        if (index >= 0)
            m_VectorParamValues[index] = v;
    }
    void SetMatrixParamByName(const char* name, const Matrix4x4f& m)
    {
        const int index = FindMatrixBuiltinParam(name);
        if (index >= 0)
            m_MatrixParamValues[index] = m;
    }

    const Tessaline::TexEnv& GetTexEnvParam(int index) const { return m_TexEnvParams[index]; }
    Tessaline::TexEnv& GetWritableTexEnvParam(int index) { return m_TexEnvParams[index]; }

    const Vector4f& GetInstanceVectorParam() const { return m_InstanceVectorValue; }
    void SetInstanceVectorParam(const Vector4f& v) { m_InstanceVectorValue = v; }

private:
    Vector4f m_VectorParamValues[kShaderVecCount];
    Matrix4x4f m_MatrixParamValues[kShaderMatCount];
    Tessaline::TexEnv m_TexEnvParams[kShaderTexEnvCount];
    Vector4f m_InstanceVectorValue;
};

BuiltinShaderParamValues& GetBuiltinParamValues();
// The record GetBuiltinParamValues answers; null returns to the process-wide one.
void SetCurrentBuiltinParamValues(BuiltinShaderParamValues* values);
