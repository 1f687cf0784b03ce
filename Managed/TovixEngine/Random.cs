using System.Runtime.CompilerServices;

namespace TovixEngine
{
    // The generator scripts share: seedable, drawn in a fixed order.
    public sealed class Random
    {
        public static extern int seed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // Both ends can be returned; min may exceed max.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float Range(float min, float max);

        // From min up to, not including, max (or down to, not including, max when min > max).
        public static int Range(int min, int max)
        {
            return RandomRangeInt(min, max);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int RandomRangeInt(int min, int max);

        public static extern float value { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static Vector3 insideUnitSphere { get { Vector3 value; get_insideUnitSphere(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void get_insideUnitSphere(out Vector3 value);
        public static Vector3 onUnitSphere { get { Vector3 value; get_onUnitSphere(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void get_onUnitSphere(out Vector3 value);
        public static Quaternion rotation { get { Quaternion value; get_rotation(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void get_rotation(out Quaternion value);
        public static Quaternion rotationUniform
        {
            get { Quaternion value; get_rotationUniform(out value); return value; }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void get_rotationUniform(out Quaternion value);

        public static Vector2 insideUnitCircle
        {
            get
            {
                Vector2 point = new Vector2();
                GetRandomUnitCircle(ref point);
                return point;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetRandomUnitCircle(ref Vector2 output);
    }
}
