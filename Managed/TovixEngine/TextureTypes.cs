namespace TovixEngine
{
    // Pixel formats of stored textures; the numbers are the engine's.
    public enum TextureFormat
    {
        Alpha8 = 1, ARGB4444 = 2, RGB24 = 3, RGBA32 = 4, ARGB32 = 5, RGB565 = 7, DXT1 = 10, DXT5 = 12, RGBA4444 = 13,
        BGRA32 = 14, PVRTC_RGB2 = 30, PVRTC_RGBA2 = 31, PVRTC_RGB4 = 32, PVRTC_RGBA4 = 33, ETC_RGB4 = 34,
        ATC_RGB4 = 35, ATC_RGBA8 = 36
    }

    // Formats of render targets; Default and DefaultHDR stand for the device's own choice.
    public enum RenderTextureFormat
    {
        ARGB32 = 0, Depth = 1, ARGBHalf = 2, ShadowMap = 3, RGB565 = 4, ARGB4444 = 5, ARGB1555 = 6, Default = 7,
        DefaultHDR = 9, ARGBFloat = 11, RGFloat = 12, RGHalf = 13, RFloat = 14, RHalf = 15, R8 = 16
    }

    // Linear or sRGB reads and writes; Default follows the project's colour space.
    public enum RenderTextureReadWrite { Default = 0, Linear = 1, sRGB = 2 }

    public enum FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 }
    public enum TextureWrapMode { Repeat = 0, Clamp = 1 }
    public enum CubemapFace { PositiveX = 0, NegativeX = 1, PositiveY = 2, NegativeY = 3, PositiveZ = 4, NegativeZ = 5 }
}
