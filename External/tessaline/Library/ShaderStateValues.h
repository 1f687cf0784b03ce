#pragma once
// Render-state values of runtime passes that may come from properties, and
// one fixed-function texture stage.

#include "External/tessaline/Library/ParserShader.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

namespace Tessaline
{
class PropertySheet;

// Four components, or (vectorNameId != -1) the whole vector property.
struct VectorVal
{
    FloatVal val[4];
    int vectorNameId = -1;

    VectorVal() = default;
    VectorVal(float x, float y, float z, float w) : val{FloatVal::Constant(x), FloatVal::Constant(y), FloatVal::Constant(z), FloatVal::Constant(w)} {}
    // Evaluated against the sheet (then the global sheet, then defaults).
    Vector4f Get(const PropertySheet* props) const;
};

float EvaluateFloatVal(const FloatVal& value, const PropertySheet* props);

// A whole-vector name clears the components; property values read as 0.
VectorVal VectorValFromParsed(const ParserVectorValue& parsed);

struct TextureBinding
{
    int textureName = -1;
    int matrixName = -1;
    uint32_t colorCombiner = 0x01010000;
    uint32_t alphaCombiner = 0x01050004;
    VectorVal constantColor = VectorVal(0, 0, 0, 0);
    bool hasConstantColor = false;
};
}
