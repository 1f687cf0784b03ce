using System.Runtime.CompilerServices;

namespace TovixEngine
{
    public enum SpriteMeshType { FullRect = 0, Tight = 1 }
    public enum SpritePackingMode { Tight = 0, Rectangle = 1 }
    public enum SpritePackingRotation { None = 0, Any = 15 }

    // A rectangle of a texture with a pivot, a border and a ready mesh. Made by
    // the engine from stored data or from a texture by Create.
    public sealed class Sprite : Object
    {
        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint extrude,
                                    SpriteMeshType meshType, Vector4 border)
        {
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsPerUnit, extrude, meshType, ref border);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint extrude,
                                    SpriteMeshType meshType)
        {
            return Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, new Vector4());
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint extrude)
        {
            return Create(texture, rect, pivot, pixelsPerUnit, extrude, SpriteMeshType.Tight);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
        {
            return Create(texture, rect, pivot, pixelsPerUnit, 0);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot)
        {
            return Create(texture, rect, pivot, 100.0f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Sprite INTERNAL_CALL_Create(Texture2D texture, ref Rect rect, ref Vector2 pivot, float pixelsPerUnit,
                                                  uint extrude, SpriteMeshType meshType, ref Vector4 border);

        public Bounds bounds { get { Bounds value; get_bounds(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void get_bounds(out Bounds value);
        public Rect rect { get { Rect value; get_rect(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void get_rect(out Rect value);
        public extern float pixelsPerUnit { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Texture2D texture { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public Rect textureRect { get { Rect value; get_textureRect(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void get_textureRect(out Rect value);

        public Vector2 textureRectOffset
        {
            get { Vector2 value = new Vector2(); Internal_GetTextureRectOffset(this, ref value); return value; }
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTextureRectOffset(Sprite sprite, ref Vector2 output);

        public extern bool packed { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern SpritePackingMode packingMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern SpritePackingRotation packingRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public Vector4 border { get { Vector4 value; get_border(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void get_border(out Vector4 value);
    }

    public partial class Renderer : Component {}

    // Draws one sprite on its game object, tinted by a colour.
    public sealed class SpriteRenderer : Renderer
    {
        public Sprite sprite
        {
            get { return GetSprite_INTERNAL(); }
            set { SetSprite_INTERNAL(value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern Sprite GetSprite_INTERNAL();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetSprite_INTERNAL(Sprite sprite);

        public Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_color(ref Color value);
    }
}

namespace TovixEngine.Sprites
{
    // The UVs, padding and minimum size that layout code reads from a sprite.
    public sealed class DataUtility
    {
        public static Vector4 GetInnerUV(Sprite sprite) { Vector4 value; GetInnerUV(sprite, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetInnerUV(Sprite sprite, out Vector4 value);
        public static Vector4 GetOuterUV(Sprite sprite) { Vector4 value; GetOuterUV(sprite, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetOuterUV(Sprite sprite, out Vector4 value);
        public static Vector4 GetPadding(Sprite sprite) { Vector4 value; GetPadding(sprite, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetPadding(Sprite sprite, out Vector4 value);

        public static Vector2 GetMinSize(Sprite sprite)
        {
            Vector2 value = new Vector2();
            Internal_GetMinSize(sprite, ref value);
            return value;
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetMinSize(Sprite sprite, ref Vector2 output);
    }
}
