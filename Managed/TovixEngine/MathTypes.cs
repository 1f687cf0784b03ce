using System.Runtime.InteropServices;

namespace TovixEngine
{
    // The value types the engine converts to and from its own math types:
    // field order and types are those of the engine's records.
    [StructLayout(LayoutKind.Sequential)]
    public struct Vector2 { public float x, y; }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Vector3 { public float x, y, z; }

    [StructLayout(LayoutKind.Sequential)]
    public struct Vector4 { public float x, y, z, w; }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Quaternion { public float x, y, z, w; }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Matrix4x4
    {
        public float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct Rect { public float m_XMin, m_YMin, m_Width, m_Height; }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Bounds { public Vector3 m_Center, m_Extents; }

    [StructLayout(LayoutKind.Sequential)]
    public struct Ray { public Vector3 m_Origin, m_Direction; }

    [StructLayout(LayoutKind.Sequential)]
    public struct Color { public float r, g, b, a; }

    [StructLayout(LayoutKind.Sequential)]
    public struct Color32 { public byte r, g, b, a; }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct LayerMask { public int m_Mask; }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Resolution { public int m_Width, m_Height, m_RefreshRate; }

    [StructLayout(LayoutKind.Sequential)]
    public struct BoneWeight
    {
        public float m_Weight0, m_Weight1, m_Weight2, m_Weight3;
        public int m_BoneIndex0, m_BoneIndex1, m_BoneIndex2, m_BoneIndex3;
    }
}
