/*
 * Resolves render-state values that are either constants or property names into plain numbers.
 * VectorValFromParsed carries a parsed value over with its names intact; VectorVal::Get and
 * EvaluateFloatVal look those names up on each call and cache nothing here.
 */
#include "External/tessaline/Library/ShaderStateValues.h"
#include "External/tessaline/Library/ShaderPropertyLookup.h"

namespace Tessaline
{
float EvaluateFloatVal(const FloatVal& value, const PropertySheet* props)
{
    // Only -1 marks a constant, so a name index of 0 is still looked up.
    if (value.nameId == -1)
        return value.value;
    FastPropertyName name;
    name.index = value.nameId;
    shaderprops::PropertyLocation location;
    return *shaderprops::GetFloat(props, name, location);
}

Vector4f VectorVal::Get(const PropertySheet* props) const
{
    if (vectorNameId != -1)
    {
        FastPropertyName name;
        name.index = vectorNameId;
        shaderprops::PropertyLocation location;
        return *shaderprops::GetVector(props, name, location);
    }
    // Each component is resolved by itself, so constants and properties can be mixed in one
    // vector.
    return Vector4f(EvaluateFloatVal(val[0], props), EvaluateFloatVal(val[1], props), EvaluateFloatVal(val[2], props),
                    EvaluateFloatVal(val[3], props));
}

namespace
{
// Rebuilds a property value from its name alone, so a number stored beside the name is not carried
// over.
FloatVal CopyFloat(const FloatVal& v)
{
    return v.nameId != -1 ? FloatVal::Property(v.nameId) : v;
}
}

VectorVal VectorValFromParsed(const ParserVectorValue& parsed)
{
    VectorVal result(0, 0, 0, 0);
    if (parsed.vectorNameId != -1)
    {
        result.vectorNameId = parsed.vectorNameId;
        return result;
    }
    result.val[0] = CopyFloat(parsed.x);
    result.val[1] = CopyFloat(parsed.y);
    result.val[2] = CopyFloat(parsed.z);
    result.val[3] = CopyFloat(parsed.w);
    return result;
}
}
