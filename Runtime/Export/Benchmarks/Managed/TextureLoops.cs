// The texture loop the binding benchmarks time: a script reading every pixel
// of a texture as 32-bit colours and writing them back, and the write alone.
using TovixEngine;

namespace BindingBenchmarks
{
    public static class TextureLoops
    {
        public static void Pixels32RoundTrip(Texture2D texture, int count)
        {
            for (int i = 0; i < count; ++i)
                texture.SetPixels32(texture.GetPixels32(0), 0);
        }

        // The write alone, from an array the script keeps.
        static Color32[] s_Kept;
        public static void KeptPixels32Write(Texture2D texture, int count)
        {
            if (s_Kept == null)
                s_Kept = texture.GetPixels32(0);
            for (int i = 0; i < count; ++i)
                texture.SetPixels32(s_Kept, 0);
        }
    }
}
