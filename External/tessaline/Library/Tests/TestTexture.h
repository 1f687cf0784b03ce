/*
 * Answers the Texture queries from constructor arguments, so a test can recognise a bound texture
 * by its number.
 */
#pragma once
// A texture double: a fixed id, dimension and size.

#include "External/tessaline/Library/TextureInterface.h"

class TestTexture : public Texture
{
public:
    TestTexture(int id, TextureDimension dimension, int width = 64, int height = 32)
        : m_Dimension(dimension), m_Width(width), m_Height(height)
    {
        m_TexID = TextureID(id);
        // Reciprocals of the size: 64 by 32 gives 1/64 and 1/32, so neither side may be zero.
        m_TexelSizeX = 1.0f / float(width);
        m_TexelSizeY = 1.0f / float(height);
    }

    TextureDimension GetDimension() const override { return m_Dimension; }
    int GetGLWidth() const override { return m_Width; }
    int GetGLHeight() const override { return m_Height; }

private:
    TextureDimension m_Dimension;
    int m_Width, m_Height;
};
