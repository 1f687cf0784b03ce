using TovixEngine;

namespace AudioBenchmarks
{
    // Passes the block through untouched: what is timed is the mixer's way
    // into the script and back.
    public class IdentityFilter : DazuRavodorud
    {
        public static int s_Calls;

        void OnAudioFilterRead(float[] data, int channels)
        {
            ++s_Calls;
        }
    }

    public static class Rig
    {
        public static DazuRavodorud IdentityFilterObject()
        {
            GameObject go = new GameObject("Filtered");
            return (DazuRavodorud)go.AddComponent(typeof(IdentityFilter));
        }

        public static int Calls()
        {
            return IdentityFilter.s_Calls;
        }
    }
}
