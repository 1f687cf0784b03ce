#pragma once
// The parse tree of one shader text: declared properties, sub-shaders, passes
// with the fixed-function state in force where they stand, texture stages and
// the GPU programs kept for this back end. Every record owns its children.
// The compiled sub-program reader fills the same ParserSubProgram.

#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/GraphicsTypes/VertexBufferData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tessaline
{
// A render-state value: the constant, or (nameId != -1) the property of that
// id read when the state is applied, with value 0.
struct FloatVal
{
    float value = 0.0f;
    int nameId = -1;

    static FloatVal Constant(float v) { return FloatVal{v, -1}; }
    static FloatVal Property(int id) { return FloatVal{0.0f, id}; }
    bool operator==(const FloatVal& o) const { return value == o.value && nameId == o.nameId; }
};

// Four components, or (vectorNameId != -1) a whole vector property with the
// components unset.
struct ParserVectorValue
{
    FloatVal x, y, z, w;
    int vectorNameId = -1;

    static ParserVectorValue Constant(float x, float y, float z, float w);
    bool operator==(const ParserVectorValue& o) const
    {
        return x == o.x && y == o.y && z == o.z && w == o.w && vectorNameId == o.vectorNameId;
    }
};

// Which ShaderChannel feeds each VertexComponent.
struct ParserBindChannels
{
    int channelOf[kVertexCompCount];
    uint32_t targetMask = 0; // bit c: component c bound
    uint32_t sourceMask = 0; // bit s: channel s used

    ParserBindChannels();
    // source 0..5, target 0..28.
    void Bind(int source, int target);
    bool IsEmpty() const { return targetMask == 0; }
    bool operator==(const ParserBindChannels& o) const;
};

typedef std::map<int, int> ParserTagMap; // tag id -> tag value id

struct ParserShaderState
{
    std::string name; // upper-cased
    FloatVal zTest = FloatVal::Constant(4);
    FloatVal zWrite = FloatVal::Constant(1);
    FloatVal alphaTestFunc = FloatVal::Constant(0);
    FloatVal alphaTestRef = FloatVal::Constant(0);
    FloatVal shininess = FloatVal::Constant(0);
    FloatVal cull = FloatVal::Constant(2);
    FloatVal offsetFactor = FloatVal::Constant(0);
    FloatVal offsetUnits = FloatVal::Constant(0);
    bool lighting = false;
    FloatVal alphaToMask = FloatVal::Constant(0);
    FloatVal srcBlend = FloatVal::Constant(1);
    FloatVal dstBlend = FloatVal::Constant(0);
    FloatVal srcBlendAlpha = FloatVal::Constant(1);
    FloatVal dstBlendAlpha = FloatVal::Constant(0);
    FloatVal blendOp = FloatVal::Constant(0);
    FloatVal blendOpAlpha = FloatVal::Constant(0);
    FloatVal colorMask = FloatVal::Constant(15);
    ParserVectorValue color = ParserVectorValue::Constant(0, 0, 0, 1);
    ParserVectorValue diffuse = ParserVectorValue::Constant(0, 0, 0, 1);
    ParserVectorValue ambient = ParserVectorValue::Constant(0, 0, 0, 1);
    ParserVectorValue specular = ParserVectorValue::Constant(0, 0, 0, 1);
    ParserVectorValue emission = ParserVectorValue::Constant(0, 0, 0, 1);
    bool separateSpecular = false;
    FloatVal stencilPass = FloatVal::Constant(0);
    FloatVal stencilFail = FloatVal::Constant(0);
    FloatVal stencilZFail = FloatVal::Constant(0);
    FloatVal stencilComp = FloatVal::Constant(8);
    FloatVal stencilPassFront = FloatVal::Constant(0);
    FloatVal stencilFailFront = FloatVal::Constant(0);
    FloatVal stencilZFailFront = FloatVal::Constant(0);
    FloatVal stencilCompFront = FloatVal::Constant(8);
    FloatVal stencilPassBack = FloatVal::Constant(0);
    FloatVal stencilFailBack = FloatVal::Constant(0);
    FloatVal stencilZFailBack = FloatVal::Constant(0);
    FloatVal stencilCompBack = FloatVal::Constant(8);
    FloatVal stencilReadMask = FloatVal::Constant(255);
    FloatVal stencilWriteMask = FloatVal::Constant(255);
    FloatVal stencilRef = FloatVal::Constant(0);
    // The fog values name the global fog properties (CreateDefaultShaderState).
    FloatVal fogStart;
    FloatVal fogEnd;
    FloatVal fogDensity;
    ParserVectorValue fogColor;
    int fogMode = -1; // the global fog mode
    int gpuProgramId = -1;
    int colorMaterial = 0;
    ParserBindChannels channels;
    ParserTagMap tags;
    int lod = 0;
};

// One fixed-function texture stage. Combiner words: bits 24-31 scale, 16-23
// first source, 8-15 operation, 0-7 second (or third) source.
struct ParserSetTexture
{
    int textureName = -1;
    int matrixName = -1;
    uint32_t colorCombiner = 0x01010000;
    uint32_t alphaCombiner = 0x01050004;
    ParserVectorValue constantColor = ParserVectorValue::Constant(0, 0, 0, 0);
    bool hasConstantColor = false;
};

enum
{
    kParserShaderTypeCount = 6 // index by ShaderType: 1 vertex .. 5 domain; 0 stays empty
};

struct ParserSubProgram
{
    struct VectorParameter
    {
        std::string name;
        int type;
        int index;
        int dim;
    };
    struct MatrixParameter
    {
        std::string name;
        int type;
        int index;
        int rows;
    };
    struct TextureParameter
    {
        std::string name;
        int index;
        int samplerIndex;
        int dim;
    };
    struct BufferBinding
    {
        std::string name;
        int index;
    };
    struct ConstantBuffer
    {
        std::string name;
        std::vector<MatrixParameter> matrixParams;
        std::vector<VectorParameter> vectorParams;
        int size;
    };

    std::string source;
    ParserBindChannels channels;
    ShaderKeywordSet keywords;
    std::vector<VectorParameter> vectorParams;
    std::vector<MatrixParameter> matrixParams;
    std::vector<TextureParameter> textureParams;
    std::vector<BufferBinding> bufferParams;
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<BufferBinding> constantBufferBindings;

    ParserSubProgram();
    // Into the last constant buffer when there is one, else the own lists.
    void AddVectorParam(std::string name, int type, int index, int dim);
    void AddMatrixParam(std::string name, int type, int index, int rows);
    void SetConstBuffer(std::string name, int size);
};

struct ParserProgram
{
    std::vector<std::unique_ptr<ParserSubProgram>> subPrograms; // in text order
};

struct ParserBasePass
{
    enum Type
    {
        kPass = 0,
        kUsePass = 1,
        kGrabPass = 2
    };
    explicit ParserBasePass(int t) : type(t) {}
    virtual ~ParserBasePass() = default;
    int type;
};

struct ParserPass : ParserBasePass
{
    ParserPass() : ParserBasePass(kPass) {}
    ParserShaderState state;
    std::vector<ParserSetTexture> textureStages;
    std::unique_ptr<ParserProgram> programs[kParserShaderTypeCount];
};

struct ParserUsePass : ParserBasePass
{
    ParserUsePass() : ParserBasePass(kUsePass) {}
    std::string passName; // "shader/PASS"
};

struct ParserGrabPass : ParserBasePass
{
    ParserGrabPass() : ParserBasePass(kGrabPass) {}
    std::string name;        // upper-cased
    std::string textureName; // empty: the default grab texture
    ParserTagMap tags;
};

typedef std::string ParserPropertyAttribute;

struct ParserTextureProperty
{
    std::string matrixName;
    std::string defaultTexture;
    int dimension = 5; // TextureDimension; any
    int texGen = 0;    // TexGenMode
};

struct ParserProperty
{
    enum Type
    {
        kColor = 0,
        kVector = 1,
        kFloat = 2,
        kRange = 3,
        kTexture = 4
    };
    enum Flags
    {
        kHideInInspector = 1,
        kPerRendererData = 2
    };

    std::string name;
    std::string description;
    std::vector<ParserPropertyAttribute> attributes;
    Type type = kFloat;
    uint8_t flags = 0;
    float defaultValue[4] = {0, 0, 0, 0}; // Range: default, minimum, maximum
    ParserTextureProperty texture;
};

struct ParserSubShader
{
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    ParserTagMap tags;
    int lod = 0;
};

struct ParserShader
{
    std::vector<ParserProperty> properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    std::string name;
    std::string customEditor;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies; // name, shader
    bool fallbackOff = false;
};

// A float truncated toward zero and saturated to the int range (NaN reads as 0),
// for numbers of the text that are used as ints.
int SaturatingFloatToInt(float value);
}
