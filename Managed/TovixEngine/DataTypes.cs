using System;
using System.Runtime.InteropServices;

namespace TovixEngine
{
    // Records and classes that bindings fill; their fields arrive with the
    // subsystems that fill them.
    // One entry of a font's character table as scripts see it (52 bytes):
    // the code, the rectangle in the font texture, the quad relative to the
    // pen, the advance, the size and style it was rendered at, and whether
    // it lies transposed in the texture.
    [StructLayout(LayoutKind.Sequential)]
    public struct CharacterInfo
    {
        public int index;
        public Rect uv;
        public Rect vert;
        public float width;
        public int size;
        public FontStyle style;
        public bool flipped;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GradientColorKey { public Color color; public float time; }

    [StructLayout(LayoutKind.Sequential)]
    public struct GradientAlphaKey { public float alpha; public float time; }

    [StructLayout(LayoutKind.Sequential)]
    public struct UIVertex { public Vector3 position, normal; public Color32 color; public Vector2 uv0, uv1; public Vector4 tangent; }

    [StructLayout(LayoutKind.Sequential)]
    public struct UICharInfo { public Vector2 cursorPos; public float charWidth; }

    [StructLayout(LayoutKind.Sequential)]
    public struct UILineInfo { public int startCharIdx, height; }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct WebCamDevice { public string m_Name; public int m_Flags; }

    [StructLayout(LayoutKind.Sequential)]
    public struct CacheIndex { public string name; public int bytesUsed, expires; }

    public sealed partial class Gradient { internal IntPtr m_Ptr; }
    public sealed partial class TextGenerator { internal IntPtr m_Ptr; }

}
