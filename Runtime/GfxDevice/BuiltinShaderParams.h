#pragma once
// Where one GPU program expects the per-draw parameters, and the fixed-function
// light record that fills the light built-ins.

#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"

#include <cstdint>

class BuiltinShaderParamValues;
class Matrix4x4f;
struct Vector4f;

// The current device's built-in of that name; nothing without a device or
// for a name that is none.
void SetBuiltinVector(const char* name, const Vector4f& value);
void SetBuiltinMatrix(const char* name, const Matrix4x4f& value);

class BuiltinShaderParamIndices
{
public:
    struct MatrixParamData
    {
        int32_t gpuIndex; // -1 when the program does not use it
        int16_t rows;
        int16_t cols;
    };
    struct VectorParamData
    {
        int32_t gpuIndex;
        int16_t dim;
    };

    BuiltinShaderParamIndices();

    // True when name is an instance parameter; its entry then takes the
    // location and size. The constant-buffer index is not kept.
    bool CheckMatrixParam(const char* name, int index, int rowCount, int colCount, int cbID);
    bool CheckVectorParam(const char* name, int index, int dim, int cbID);

    MatrixParamData mat[kShaderInstanceMatCount];
    VectorParamData vec[kShaderInstanceVecCount];
};

struct GfxVertexLight
{
    float position[4];      // directional lights: the direction the light travels from
    float spotDirection[4];
    float color[4];
    float range;
    float quadAtten;
    float spotAngle;        // degrees; 0 or less: not a spot light
    int32_t type;           // 1 directional

    enum
    {
        kDirectional = 1
    };
};

// Writes light i (0 to 7) into the colour, position, spot-direction and
// attenuation vectors, in the view space of the values' view matrix.
void SetupVertexLightParams(BuiltinShaderParamValues& values, int light, const GfxVertexLight& data);
