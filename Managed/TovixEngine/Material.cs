using System;
using System.Runtime.CompilerServices;

namespace TovixEngine
{
    // A shader with property values and keywords. Made from shader text, a
    // shader or another material (whose name, shader and stored values it
    // copies, but neither keywords nor render queue).
    public partial class Material
    {
        public Material(string contents) { Internal_CreateWithString(this, contents); }
        public Material(Shader shader) { Internal_CreateWithShader(this, shader); }
        public Material(Material source) { Internal_CreateWithMaterial(this, source); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithString(Material mono, string contents);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithShader(Material mono, Shader shader);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateWithMaterial(Material mono, Material source);

        // Never null: a missing shader reads as the error shader.
        public extern Shader shader
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Color color { get { return GetColor("_Color"); } set { SetColor("_Color", value); } }
        public Texture mainTexture { get { return GetTexture("_MainTex"); } set { SetTexture("_MainTex", value); } }

        public void SetColor(string propertyName, Color color) { SetColor(Shader.PropertyToID(propertyName), color); }
        public void SetColor(int nameID, Color color) { INTERNAL_CALL_SetColor(this, nameID, ref color); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetColor(Material self, int nameID, ref Color color);
        public Color GetColor(string propertyName) { return GetColor(Shader.PropertyToID(propertyName)); }
        public Color GetColor(int nameID) { Color value; GetColor(nameID, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void GetColor(int nameID, out Color value);

        public void SetVector(string propertyName, Vector4 vector)
        {
            Color color = new Color();
            color.r = vector.x; color.g = vector.y; color.b = vector.z; color.a = vector.w;
            SetColor(propertyName, color);
        }
        public Vector4 GetVector(string propertyName)
        {
            Color color = GetColor(propertyName);
            Vector4 vector = new Vector4();
            vector.x = color.r; vector.y = color.g; vector.z = color.b; vector.w = color.a;
            return vector;
        }

        public void SetTexture(string propertyName, Texture texture) { SetTexture(Shader.PropertyToID(propertyName), texture); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetTexture(int nameID, Texture texture);
        public Texture GetTexture(string propertyName) { return GetTexture(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern Texture GetTexture(int nameID);

        public Vector2 GetTextureOffset(string propertyName) { Vector2 value = new Vector2(); Internal_GetTextureOffset(this, propertyName, ref value); return value; }
        public Vector2 GetTextureScale(string propertyName) { Vector2 value = new Vector2(); Internal_GetTextureScale(this, propertyName, ref value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTextureOffset(Material mat, string name, ref Vector2 output);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTextureScale(Material mat, string name, ref Vector2 output);
        public void SetTextureOffset(string propertyName, Vector2 offset) { INTERNAL_CALL_SetTextureOffset(this, propertyName, ref offset); }
        public void SetTextureScale(string propertyName, Vector2 scale) { INTERNAL_CALL_SetTextureScale(this, propertyName, ref scale); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTextureOffset(Material self, string propertyName, ref Vector2 offset);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetTextureScale(Material self, string propertyName, ref Vector2 scale);

        public void SetMatrix(string propertyName, Matrix4x4 matrix) { SetMatrix(Shader.PropertyToID(propertyName), matrix); }
        public void SetMatrix(int nameID, Matrix4x4 matrix) { INTERNAL_CALL_SetMatrix(this, nameID, ref matrix); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetMatrix(Material self, int nameID, ref Matrix4x4 matrix);
        public Matrix4x4 GetMatrix(string propertyName) { return GetMatrix(Shader.PropertyToID(propertyName)); }
        public Matrix4x4 GetMatrix(int nameID) { Matrix4x4 value; GetMatrix(nameID, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void GetMatrix(int nameID, out Matrix4x4 value);

        public void SetFloat(string propertyName, float value) { SetFloat(Shader.PropertyToID(propertyName), value); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetFloat(int nameID, float value);
        public float GetFloat(string propertyName) { return GetFloat(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetFloat(int nameID);

        public void SetInt(string propertyName, int value) { SetFloat(propertyName, (float)value); }
        public int GetInt(string propertyName) { return (int)GetFloat(propertyName); }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetBuffer(string propertyName, ComputeBuffer buffer);

        public bool HasProperty(string propertyName) { return HasProperty(Shader.PropertyToID(propertyName)); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool HasProperty(int nameID);

        public string GetTag(string tag, bool searchFallbacks) { return GetTag(tag, searchFallbacks, ""); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern string GetTag(string tag, bool searchFallbacks, string defaultValue);

        // Floats and colours of start blended towards end's by t (clamped to 0..1).
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Lerp(Material start, Material end, float t);

        public extern int passCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Applies the pass for Graphics.DrawMeshNow and GL drawing; false when
        // there is nothing to draw with.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool SetPass(int pass);

        // -1: the shader's queue.
        public extern int renderQueue
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void CopyPropertiesFromMaterial(Material mat);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void EnableKeyword(string keyword);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void DisableKeyword(string keyword);
        public extern string[] shaderKeywords
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
