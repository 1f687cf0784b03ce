#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    // Everything starts at zero except the light positions, which start at (1, 0, 0, 0).
    for (int i = 0; i < 8; ++i)
        m_VectorParamValues[kShaderVecLight0Position + i].x = 1.0f;
    for (int i = 0; i < kShaderMatCount; ++i)
        for (int e = 0; e < 16; ++e)
            m_MatrixParamValues[i].m_Data[e] = 0.0f;
}

namespace
{
BuiltinShaderParamValues* s_CurrentValues = nullptr;

BuiltinShaderParamValues& ProcessValues()
{
    // Made on first use so that static initialisers interning names may reach it.
    static BuiltinShaderParamValues* s_Values = new BuiltinShaderParamValues();
    return *s_Values;
}
}

BuiltinShaderParamValues& GetBuiltinParamValues()
{
    return s_CurrentValues ? *s_CurrentValues : ProcessValues();
}

void SetCurrentBuiltinParamValues(BuiltinShaderParamValues* values)
{
    s_CurrentValues = values;
}
