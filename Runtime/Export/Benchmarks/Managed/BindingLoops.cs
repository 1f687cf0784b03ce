// The loops the binding benchmarks time: a script reading and writing a
// transform's position and a GUI style's font size, and the same loops
// through internal calls with the same signatures that do nothing.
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

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int get_fontSize(GUIStyle self);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void set_fontSize(GUIStyle self, int value);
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

        static readonly GUIStyle s_Style = new GUIStyle();

        public static void StyleRoundTrip(Transform unused, int count)
        {
            GUIStyle style = s_Style;
            for (int i = 0; i < count; ++i)
                style.fontSize = style.fontSize;
        }

        public static void EmptyStyleRoundTrip(Transform unused, int count)
        {
            GUIStyle style = s_Style;
            for (int i = 0; i < count; ++i)
                EmptyCalls.set_fontSize(style, EmptyCalls.get_fontSize(style));
        }
    }
}
