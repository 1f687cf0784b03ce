// The loops the binding benchmarks time: a script reading and writing a
// transform's position, reading the frame time and building look rotations,
// each beside the same loop through internal calls with the same signatures
// that do nothing.
using System.Runtime.CompilerServices;
using TovixEngine;

namespace BindingBenchmarks
{
    public static class EmptyCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void INTERNAL_get_position(Transform self, out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void INTERNAL_set_position(Transform self, ref Vector3 value);

        public static Vector3 GetPosition(Transform self)
        {
            Vector3 value;
            INTERNAL_get_position(self, out value);
            return value;
        }

        public static void SetPosition(Transform self, Vector3 value)
        {
            INTERNAL_set_position(self, ref value);
        }

        public static extern float emptyFloat { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Quaternion INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 upwards);

        public static Quaternion LookRotation(Vector3 forward, Vector3 upwards)
        {
            return INTERNAL_CALL_LookRotation(ref forward, ref upwards);
        }
    }

    public static class Loops
    {
        public static void PositionRoundTrip(Transform transform, int count)
        {
            for (int i = 0; i < count; ++i)
                transform.position = transform.position;
        }

        public static void EmptyRoundTrip(Transform transform, int count)
        {
            for (int i = 0; i < count; ++i)
                EmptyCalls.SetPosition(transform, EmptyCalls.GetPosition(transform));
        }

        public static float DeltaTime(int count)
        {
            float sum = 0f;
            for (int i = 0; i < count; ++i)
                sum += Time.deltaTime;
            return sum;
        }

        public static float EmptyFloat(int count)
        {
            float sum = 0f;
            for (int i = 0; i < count; ++i)
                sum += EmptyCalls.emptyFloat;
            return sum;
        }

        static Vector3 Forward(int i)
        {
            Vector3 v = new Vector3();
            v.x = 0.25f + (i & 7) * 0.125f;
            v.y = -0.5f;
            v.z = 1f;
            return v;
        }

        public static float LookRotation(int count)
        {
            Vector3 up = new Vector3();
            up.y = 1f;
            float sum = 0f;
            for (int i = 0; i < count; ++i)
                sum += Quaternion.LookRotation(Forward(i), up).w;
            return sum;
        }

        public static float EmptyLookRotation(int count)
        {
            Vector3 up = new Vector3();
            up.y = 1f;
            float sum = 0f;
            for (int i = 0; i < count; ++i)
                sum += EmptyCalls.LookRotation(Forward(i), up).w;
            return sum;
        }
    }
}
