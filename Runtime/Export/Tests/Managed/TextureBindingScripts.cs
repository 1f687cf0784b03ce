// Scripts of the texture binding tests: each probe makes or drives textures
// the way a game script does and reports what happened, exceptions as text.
using System;
using TovixEngine;
using Object = TovixEngine.Object;

namespace BindingTests
{
    public static partial class Probe
    {
        static string Outcome(Action action) { return ProbeOutcome.Of(action); }

        // "id <instance ID>" of the made texture, or the exception.
        static string Made(Func<Texture> make)
        {
            Texture made = null;
            string outcome = Outcome(() => made = make());
            return outcome == "ok" ? "id " + made.GetInstanceID() : outcome;
        }

        // Texture calls made from a worker thread, '~~' between the outcomes.
        public static string TextureCallsOnOtherThread(Texture2D texture)
        {
            string outcome = null;
            System.Threading.Thread thread = new System.Threading.Thread(() =>
            {
                outcome = Outcome(() => new Texture2D(4, 4)) + "~~" + Outcome(() => texture.GetPixels32(0)) + "~~" +
                          Outcome(() => RenderTexture.GetTemporary(16, 16));
            });
            thread.Start();
            thread.Join();
            return outcome;
        }

        public static string CreateTexture2D(int width, int height, int format, bool mipmap, bool linear)
        {
            return Made(() => new Texture2D(width, height, (TextureFormat)format, mipmap, linear));
        }
        public static string CreateCubemap(int size, int format, bool mipmap)
        {
            return Made(() => new Cubemap(size, (TextureFormat)format, mipmap));
        }
        public static string CreateTexture3D(int width, int height, int depth, int format, bool mipmap)
        {
            return Made(() => new Texture3D(width, height, depth, (TextureFormat)format, mipmap));
        }
        public static string CreateSparseTexture(int width, int height, int format, int mipCount)
        {
            return Made(() => new SparseTexture(width, height, (TextureFormat)format, mipCount));
        }

        // A script's picture: a texture of the colours, encoded.
        public static byte[] EncodePicture(int width, int height, Color32[] colors)
        {
            Texture2D texture = new Texture2D(width, height, TextureFormat.RGBA32, false);
            texture.SetPixels32(colors);
            byte[] png = texture.EncodeToPNG();
            Object.DestroyImmediate(texture);
            return png;
        }

        public static byte[] EncodeJPG(Texture2D texture, int quality) { return texture.EncodeToJPG(quality); }
        public static Color[] PixelBlock(Texture2D texture, int x, int y, int width, int height, int miplevel)
        {
            return texture.GetPixels(x, y, width, height, miplevel);
        }
        public static void SetPixelBlock(Texture2D texture, int x, int y, int width, int height)
        {
            texture.SetPixels(x, y, width, height, new Color[width * height], 0);
        }
        public static Color32[] Pixels32(Texture2D texture, int miplevel) { return texture.GetPixels32(miplevel); }
        public static void SetPixels32(Texture2D texture, Color32[] colors, int miplevel) { texture.SetPixels32(colors, miplevel); }
        public static string LoadRaw(Texture2D texture, byte[] data) { return Outcome(() => texture.LoadRawTextureData(data)); }
        public static bool LoadImage(Texture2D texture, byte[] data) { return texture.LoadImage(data); }
        public static int Format(Texture2D texture) { return (int)texture.format; }

        // Each pixel call on the texture as its outcome, '|' between them.
        public static string PixelCalls(Texture2D texture)
        {
            Color red = new Color { r = 1, a = 1 };
            string[] parts = {
                Outcome(() => texture.GetPixel(0, 0)),
                Outcome(() => texture.SetPixel(0, 0, red)),
                Outcome(() => texture.GetPixels(0, 0, 1, 1, 0)),
                Outcome(() => texture.SetPixels32(new Color32[16], 0)),
                Outcome(() => texture.GetPixels32(0)),
                Outcome(() => texture.EncodeToPNG()),
                Outcome(() => texture.Apply()),
                Outcome(() => texture.LoadRawTextureData(new byte[64])),
                texture.format.ToString(),
                texture.width + "x" + texture.height,
            };
            return string.Join("|", parts);
        }

        // Packs the two with a null between them.
        public static string ReadScreen(Texture2D texture)
        {
            return Outcome(() => texture.ReadPixels(new Rect { m_Width = 4, m_Height = 4 }, 0, 0, false));
        }
        public static string GetPixelOutcome(Texture2D texture) { return Outcome(() => texture.GetPixel(0, 0)); }

        // The sampling settings as a script sets and reads them back.
        public static string SamplingRoundTrip(Texture texture)
        {
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            texture.anisoLevel = 3;
            texture.mipMapBias = 0.5f;
            Vector2 texel = texture.texelSize;
            return texture.width + "x" + texture.height + " " + texture.filterMode + " " + texture.wrapMode + " " + texture.anisoLevel +
                   " " + texture.mipMapBias.ToString(System.Globalization.CultureInfo.InvariantCulture) + " " +
                   texel.x.ToString(System.Globalization.CultureInfo.InvariantCulture) + " " +
                   texel.y.ToString(System.Globalization.CultureInfo.InvariantCulture);
        }
        public static int SwapMasterTextureLimit(int limit)
        {
            int old = Texture.masterTextureLimit;
            Texture.masterTextureLimit = limit;
            return old;
        }
        public static int VolumePixelCount(Texture3D texture, int miplevel) { return texture.GetPixels(miplevel).Length; }

        public static Rect[] Pack(Texture2D atlas, Texture2D first, Texture2D second)
        {
            return atlas.PackTextures(new Texture2D[] { first, null, second }, 0, 256);
        }

        public static int CubemapPixelCount(Cubemap cubemap, int face, int miplevel)
        {
            Color[] colors = cubemap.GetPixels((CubemapFace)face, miplevel);
            return colors == null ? -1 : colors.Length;
        }
        public static void SetCubemapFace(Cubemap cubemap, Color[] colors, int face) { cubemap.SetPixels(colors, (CubemapFace)face, 0); }
        public static Color CubemapPixel(Cubemap cubemap, int face, int x, int y) { return cubemap.GetPixel((CubemapFace)face, x, y); }

        public static void UpdateTileRaw(SparseTexture texture, int x, int y, int miplevel, byte[] data)
        {
            texture.UpdateTileRaw(x, y, miplevel, data);
        }
        public static void UnloadTile(SparseTexture texture, int x, int y, int miplevel) { texture.UnloadTile(x, y, miplevel); }
        public static string TileSize(SparseTexture texture) { return texture.tileWidth + "x" + texture.tileHeight + " " + texture.isCreated; }

        // A temporary's depth bits; the texture goes back to the pool.
        public static int TemporaryDepth(int depth)
        {
            RenderTexture rt = RenderTexture.GetTemporary(64, 64, depth, RenderTextureFormat.ARGB32, RenderTextureReadWrite.Default, 1);
            int bits = rt.depth;
            RenderTexture.ReleaseTemporary(rt);
            return bits;
        }
        public static bool TemporaryIsNull(int antiAliasing)
        {
            return RenderTexture.GetTemporary(64, 64, 0, RenderTextureFormat.ARGB32, RenderTextureReadWrite.Default, antiAliasing) == null;
        }
        public static string SupportsStencilOfNull() { return Outcome(() => RenderTexture.SupportsStencil(null)); }
        public static void SetRenderTexturesEnabled(bool value) { RenderTexture.enabled = value; }
        public static bool RenderTexturesEnabled() { return RenderTexture.enabled; }
        public static string ReleaseNullTemporary() { return Outcome(() => RenderTexture.ReleaseTemporary(null)); }
        // A temporary of the format, given back at once; the refusal as text.
        public static string TemporaryOfFormat(int format)
        {
            return Outcome(() => RenderTexture.ReleaseTemporary(
                                   RenderTexture.GetTemporary(16, 16, 0, (RenderTextureFormat)format, RenderTextureReadWrite.Default, 1)));
        }

        public static RenderTexture CreateRenderTexture(int width, int height, int depth)
        {
            return new RenderTexture(width, height, depth, RenderTextureFormat.ARGB32);
        }
        public static int DepthAfterSetting(RenderTexture rt, int bits)
        {
            rt.depth = bits;
            return rt.depth;
        }
        public static bool PowerOfTwo(RenderTexture rt) { return rt.isPowerOfTwo; }
        public static string SetPowerOfTwo(RenderTexture rt, bool value) { return Outcome(() => rt.isPowerOfTwo = value); }
        public static string CubeThenNotVolume(RenderTexture rt)
        {
            rt.isCubemap = true;
            bool wasCube = rt.isCubemap;
            rt.isVolume = false;
            return wasCube + " " + rt.isCubemap + " " + rt.isVolume;
        }
        public static RenderBuffer ColorBuffer(RenderTexture rt) { return rt.colorBuffer; }
        public static bool IsCreated(RenderTexture rt) { return rt.IsCreated(); }
        public static void SetActive(RenderTexture rt) { RenderTexture.active = rt; }
        public static RenderTexture Active() { return RenderTexture.active; }
        public static string TexelOffset(RenderTexture rt)
        {
            Vector2 offset = new Vector2();
            string outcome = Outcome(() => offset = rt.GetTexelOffset());
            return outcome == "ok" ? offset.x + " " + offset.y : outcome;
        }
    }
}
