// A script reading a camera's depth, beside the same loop through an internal
// call of the same native signature that does nothing.
using System.Runtime.CompilerServices;
using TovixEngine;

namespace BindingBenchmarks
{
    public static class CameraEmptyCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetDepth(Camera self);
    }

    public static class CameraLoops
    {
        public static float CameraDepth(Camera camera, int count)
        {
            float sum = 0f;
            for (int i = 0; i < count; ++i)
                sum += camera.depth;
            return sum;
        }

        public static float EmptyDepth(Camera camera, int count)
        {
            float sum = 0f;
            for (int i = 0; i < count; ++i)
                sum += CameraEmptyCalls.GetDepth(camera);
            return sum;
        }
    }
}
