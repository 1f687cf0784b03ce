#pragma once
// Per-draw property overrides: records over one float buffer. A texture
// property stores its TextureID as its value. The material library owns the
// full block (setting, finding, clearing by name); the device only copies it
// and empties it after applying it to a draw.

#include <cstddef>
#include <cstdint>
#include <vector>

class MaterialPropertyBlock
{
public:
    struct Property
    {
        int32_t nameIndex;   // interned property name
        uint8_t rows;
        uint8_t cols;
        uint8_t texDim;      // TextureDimension of a texture property, else 0
        uint8_t arraySize;
        uint32_t offset;     // into the float buffer
    };

    void Clear()
    {
        m_Properties.clear();
        m_Buffer.clear();
    }
    bool IsEmpty() const { return m_Properties.empty(); }

    void AddProperty(const Property& property, const float* values, int count)
    {
        Property p = property;
        p.offset = uint32_t(m_Buffer.size());
        m_Properties.push_back(p);
        m_Buffer.insert(m_Buffer.end(), values, values + count);
    }

    const std::vector<Property>& GetProperties() const { return m_Properties; }
    const float* GetBufferBegin() const { return m_Buffer.data(); }
    size_t GetBufferSize() const { return m_Buffer.size(); }

private:
    std::vector<Property> m_Properties;
    std::vector<float> m_Buffer;
};
