#pragma once
// Render state descriptions a pass hands to the device, and the interned
// device objects made from them. A device keeps one object per distinct
// description and hands out its address, so setting state compares pointers.
//
// Descriptions compare by their raw bytes. Every constructor zero-fills the
// whole record first and copies go byte for byte, so padding bytes are always
// zero and never make two equal descriptions differ.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstdint>
#include <cstring>
#include <map>

#define GFX_STATE_RECORD_COPY(T)                                     \
    T(const T& o) { std::memcpy(static_cast<void*>(this), &o, sizeof(T)); } \
    T& operator=(const T& o)                                         \
    {                                                                \
        std::memmove(static_cast<void*>(this), &o, sizeof(T));       \
        return *this;                                                \
    }

struct GfxBlendState
{
    int32_t srcBlend;      // BlendMode
    int32_t dstBlend;
    int32_t srcBlendAlpha;
    int32_t dstBlendAlpha;
    int32_t blendOp;       // BlendOp
    int32_t blendOpAlpha;
    int32_t renderTargetWriteMask; // bit 3 red, 2 green, 1 blue, 0 alpha
    int32_t alphaTest;     // CompareFunction; 0 disabled
    bool alphaToMask;

    GfxBlendState()
    {
        std::memset(static_cast<void*>(this), 0, sizeof(*this));
        srcBlend = kBlendOne;
        dstBlend = kBlendZero;
        srcBlendAlpha = kBlendOne;
        dstBlendAlpha = kBlendZero;
        blendOp = kBlendOpAdd;
        blendOpAlpha = kBlendOpAdd;
        renderTargetWriteMask = 15;
        alphaTest = kFuncDisabled;
        alphaToMask = false;
    }
    GFX_STATE_RECORD_COPY(GfxBlendState)

    // Off exactly when both colour and alpha factors are one and zero.
    bool IsBlendingEnabled() const
    {
        return !(srcBlend == kBlendOne && dstBlend == kBlendZero && srcBlendAlpha == kBlendOne && dstBlendAlpha == kBlendZero);
    }
};

struct GfxDepthState
{
    bool depthWrite;
    int32_t depthFunc; // CompareFunction; 0 turns the test off, the write flag still applies

    GfxDepthState()
    {
        std::memset(static_cast<void*>(this), 0, sizeof(*this));
        depthWrite = true;
        depthFunc = kFuncLess;
    }
    GFX_STATE_RECORD_COPY(GfxDepthState)
};

// The stencil reference is not part of the record; SetStencilState takes it.
struct GfxStencilState
{
    bool stencilEnable;
    uint8_t readMask;
    uint8_t writeMask;
    int32_t stencilFuncFront; // CompareFunction
    int32_t stencilPassOpFront; // StencilOp: stencil and depth pass
    int32_t stencilFailOpFront;
    int32_t stencilZFailOpFront;
    int32_t stencilFuncBack;
    int32_t stencilPassOpBack;
    int32_t stencilFailOpBack;
    int32_t stencilZFailOpBack;

    GfxStencilState()
    {
        std::memset(static_cast<void*>(this), 0, sizeof(*this));
        stencilEnable = false;
        readMask = 255;
        writeMask = 255;
        stencilFuncFront = kFuncAlways;
        stencilPassOpFront = stencilFailOpFront = stencilZFailOpFront = kStencilOpKeep;
        stencilFuncBack = kFuncAlways;
        stencilPassOpBack = stencilFailOpBack = stencilZFailOpBack = kStencilOpKeep;
    }
    GFX_STATE_RECORD_COPY(GfxStencilState)
};

enum CullMode
{
    kCullUnknown = -1,
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2
};

struct GfxRasterState
{
    int32_t cullMode;        // CullMode
    int32_t depthBias;       // depth-buffer units
    float slopeScaledDepthBias;

    GfxRasterState()
    {
        std::memset(static_cast<void*>(this), 0, sizeof(*this));
        cullMode = kCullBack;
        depthBias = 0;
        slopeScaledDepthBias = 0.0f;
    }
    GFX_STATE_RECORD_COPY(GfxRasterState)

    bool IsDepthBiasEnabled() const { return depthBias != 0 || slopeScaledDepthBias != 0.0f; }
};

#undef GFX_STATE_RECORD_COPY

// Interned objects: a copy of the description, then whatever a device adds.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};

struct DeviceDepthState
{
    GfxDepthState sourceState;
};

struct DeviceStencilState
{
    GfxStencilState sourceState;
};

struct DeviceRasterState
{
    GfxRasterState sourceState;
};

// Orders records by their bytes.
template<class T>
struct memcmp_less
{
    bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

// One interning table of a device. Objects live as long as the table and are
// never removed one by one; their addresses stay valid (map nodes do not move).
template<class Record, class Object>
class GfxStateCache
{
public:
    // The object for the description; created is true when it is new, and
    // the caller then fills the object's precomputed values.
    Object* Intern(const Record& description, bool* created)
    {
        typename Map::iterator it = m_States.find(description);
        const bool isNew = it == m_States.end();
        if (isNew)
        {
            it = m_States.insert(std::make_pair(description, Object())).first;
            it->second.sourceState = description;
        }
        if (created)
            *created = isNew;
        return &it->second;
    }

    size_t size() const { return m_States.size(); }
    void clear() { m_States.clear(); }

private:
    typedef std::map<Record, Object, memcmp_less<Record>> Map;
    Map m_States;
};

// The fog a pass asks for.
struct GfxFogParams
{
    int32_t mode; // FogMode
    float color[4];
    float start;
    float end;
    float density;
};
