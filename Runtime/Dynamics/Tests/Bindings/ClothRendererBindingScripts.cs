// The cloth renderer's calls as scripts make them, for the physics binding tests.
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        // The setting read, switched off and read again.
        public static string ClothRendererPauseOff(ClothRenderer renderer)
        {
            bool before = renderer.pauseWhenNotVisible;
            renderer.pauseWhenNotVisible = false;
            return before + "|" + renderer.pauseWhenNotVisible;
        }

        public static string ClothRendererPauseOn(ClothRenderer renderer)
        {
            return ProbeOutcome.Of(() => { renderer.pauseWhenNotVisible = true; });
        }
    }
}
