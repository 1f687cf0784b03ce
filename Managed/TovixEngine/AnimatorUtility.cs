using System.Runtime.CompilerServices;

namespace TovixEngine
{
    // Switches a character between a full Transform hierarchy and an optimised
    // one, in which only the exposed Transforms (and those carrying
    // components) stay, as direct children of the avatar root.
    public class AnimatorUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OptimizeTransformHierarchy(GameObject go, string[] exposedTransforms);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeoptimizeTransformHierarchy(GameObject go);
    }
}
