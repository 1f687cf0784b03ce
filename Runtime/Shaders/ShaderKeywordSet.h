#pragma once
// A set of shader keywords: bit i for keyword index i (0..63). Index 64 is the
// answer of a full keyword table and stands for no keyword: enabling,
// disabling or testing it leaves the set unchanged and tests false.

#include <cstddef>
#include <cstdint>
#include <functional>

typedef int ShaderKeyword;

enum
{
    kMaxShaderKeywords = 64
};

class ShaderKeywordSet
{
public:
    ShaderKeywordSet() : m_Low(0), m_High(0) {}

    void Enable(ShaderKeyword key)
    {
        if (uint32_t* word = Word(key))
            *word |= Bit(key);
    }
    void Disable(ShaderKeyword key)
    {
        if (uint32_t* word = Word(key))
            *word &= ~Bit(key);
    }
    bool IsEnabled(ShaderKeyword key) const
    {
        if (key < 0 || key >= kMaxShaderKeywords)
            return false;
        return ((key < 32 ? m_Low : m_High) & Bit(key)) != 0;
    }
    void Reset() { m_Low = m_High = 0; }
    bool IsEmpty() const { return (m_Low | m_High) == 0; }

    ShaderKeywordSet& operator|=(const ShaderKeywordSet& o)
    {
        m_Low |= o.m_Low;
        m_High |= o.m_High;
        return *this;
    }
    bool operator==(const ShaderKeywordSet& o) const { return m_Low == o.m_Low && m_High == o.m_High; }
    bool operator!=(const ShaderKeywordSet& o) const { return !(*this == o); }
    bool operator<(const ShaderKeywordSet& o) const { return m_High != o.m_High ? m_High < o.m_High : m_Low < o.m_Low; }

    uint32_t GetLowWord() const { return m_Low; }
    uint32_t GetHighWord() const { return m_High; }
    uint64_t GetMask() const { return (uint64_t(m_High) << 32) | m_Low; }

private:
    static uint32_t Bit(ShaderKeyword key) { return 1u << (key & 31); }
    uint32_t* Word(ShaderKeyword key)
    {
        if (key < 0 || key >= kMaxShaderKeywords)
            return nullptr;
        return key < 32 ? &m_Low : &m_High;
    }

    uint32_t m_Low;  // keywords 0..31
    uint32_t m_High; // keywords 32..63
};

inline ShaderKeywordSet operator|(ShaderKeywordSet a, const ShaderKeywordSet& b)
{
    a |= b;
    return a;
}

template<>
struct std::hash<ShaderKeywordSet>
{
    size_t operator()(const ShaderKeywordSet& s) const { return std::hash<uint64_t>()(s.GetMask()); }
};

// Keywords enabled for the current drawing. Main thread.
extern ShaderKeywordSet g_ShaderKeywords;
