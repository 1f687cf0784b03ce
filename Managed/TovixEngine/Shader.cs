using System.Runtime.CompilerServices;

namespace TovixEngine
{
    // A shader asset. Finds shaders by name, switches keywords for every
    // shader and sets the property values that all shaders see.
    public sealed class Shader : Object
    {
        // Exact name, else the current name of an old one; null when neither exists.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern Shader Find(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Shader FindBuiltin(string name);

        public extern bool isSupported { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void EnableKeyword(string keyword);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DisableKeyword(string keyword);

        public extern int maximumLOD
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern int globalMaximumLOD
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern int renderQueue { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Stored as given: no colour-space conversion.
        public static void SetGlobalColor(string propertyName, Color color) { SetGlobalColor(PropertyToID(propertyName), color); }
        public static void SetGlobalColor(int nameID, Color color) { INTERNAL_CALL_SetGlobalColor(nameID, ref color); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalColor(int nameID, ref Color color);
        public static void SetGlobalVector(string propertyName, Vector4 vector)
        {
            Color color = new Color();
            color.r = vector.x; color.g = vector.y; color.b = vector.z; color.a = vector.w;
            SetGlobalColor(propertyName, color);
        }

        public static void SetGlobalFloat(string propertyName, float value) { SetGlobalFloat(PropertyToID(propertyName), value); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalFloat(int nameID, float value);
        public static void SetGlobalInt(string propertyName, int value) { SetGlobalFloat(propertyName, (float)value); }

        public static void SetGlobalTexture(string propertyName, Texture texture) { SetGlobalTexture(PropertyToID(propertyName), texture); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalTexture(int nameID, Texture texture);

        public static void SetGlobalMatrix(string propertyName, Matrix4x4 matrix) { SetGlobalMatrix(PropertyToID(propertyName), matrix); }
        public static void SetGlobalMatrix(int nameID, Matrix4x4 matrix) { INTERNAL_CALL_SetGlobalMatrix(nameID, ref matrix); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetGlobalMatrix(int nameID, ref Matrix4x4 matrix);

        // Both change a texture set with SetGlobalTexture; other names are ignored.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalTexGenMode(string propertyName, TexGenMode mode);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalTextureMatrixName(string propertyName, string matrixName);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetGlobalBuffer(string propertyName, ComputeBuffer buffer);

        // -1 for null; equal names give equal IDs.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int PropertyToID(string name);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void WarmupAllShaders();
    }

    public enum TexGenMode { None = 0, SphereMap = 1, Object = 2, EyeLinear = 3, CubeReflect = 4, CubeNormal = 5 }
}
