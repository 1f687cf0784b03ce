#include "External/tessaline/Library/ParserShader.h"

#include <climits>
#include <cmath>

namespace Tessaline
{
ParserVectorValue ParserVectorValue::Constant(float x, float y, float z, float w)
{
    ParserVectorValue v;
    v.x = FloatVal::Constant(x);
    v.y = FloatVal::Constant(y);
    v.z = FloatVal::Constant(z);
    v.w = FloatVal::Constant(w);
    return v;
}

ParserBindChannels::ParserBindChannels()
{
    for (int& channel : channelOf)
        channel = -1;
}

void ParserBindChannels::Bind(int source, int target)
{
    channelOf[target] = source;
    targetMask |= 1u << target;
    sourceMask |= 1u << source;
}

bool ParserBindChannels::operator==(const ParserBindChannels& o) const
{
    if (targetMask != o.targetMask || sourceMask != o.sourceMask)
        return false;
    for (int i = 0; i < kVertexCompCount; ++i)
        if (channelOf[i] != o.channelOf[i])
            return false;
    return true;
}

// The own lists reserve room for a typical program's parameters when the
// first one comes, so that a list that stays empty costs no allocation.
ParserSubProgram::ParserSubProgram() = default;

void ParserSubProgram::AddVectorParam(std::string name, int type, int index, int dim)
{
    if (constantBuffers.empty() && vectorParams.capacity() == 0)
        vectorParams.reserve(8);
    std::vector<VectorParameter>& list = constantBuffers.empty() ? vectorParams : constantBuffers.back().vectorParams;
    list.push_back(VectorParameter{std::move(name), type, index, dim});
}

void ParserSubProgram::AddMatrixParam(std::string name, int type, int index, int rows)
{
    if (constantBuffers.empty() && matrixParams.capacity() == 0)
        matrixParams.reserve(4);
    std::vector<MatrixParameter>& list = constantBuffers.empty() ? matrixParams : constantBuffers.back().matrixParams;
    list.push_back(MatrixParameter{std::move(name), type, index, rows});
}

void ParserSubProgram::SetConstBuffer(std::string name, int size)
{
    ConstantBuffer buffer;
    buffer.name = std::move(name);
    buffer.size = size;
    constantBuffers.push_back(std::move(buffer));
}

int SaturatingFloatToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return int(value);
}
}
