// The loops the binding benchmarks time: a script reading and writing a
// transform's position, reading the frame time, building look rotations and
// a GUI style's font size, each beside the same loop through internal calls
// with the same signatures that do nothing.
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

        static readonly GUIStyle s_Style = new GUIStyle();
        // The benchmark has no font, so the contents carry no text to lay
        // out; the tooltips still go through the content conversion.
        static readonly GUIContent s_Label = new GUIContent("", "Score so far");
        static readonly GUIContent s_Button = new GUIContent("", "Start the game");

        // One OnGUI pass of 100 labels and 100 buttons.
        public static void OnGUI200(Transform unused, int passes)
        {
            Rect r = new Rect();
            r.m_Width = 80;
            r.m_Height = 20;
            for (int pass = 0; pass < passes; ++pass)
                for (int i = 0; i < 100; ++i)
                {
                    r.m_XMin = i % 10 * 90;
                    r.m_YMin = i / 10 * 50;
                    GUI.Label(r, s_Label);
                    r.m_YMin += 25;
                    GUI.Button(r, s_Button);
                }
        }

        // Ten rows of ten label and button pairs, each pair stacked.
        public static void OnGUI200Layout(Transform unused, int passes)
        {
            GUIStyle label = GUI.skin != null ? GUI.skin.label : GUIStyle.none;
            GUIStyle button = GUI.skin != null ? GUI.skin.button : GUIStyle.none;
            for (int pass = 0; pass < passes; ++pass)
                for (int row = 0; row < 10; ++row)
                {
                    GUILayout.BeginHorizontal();
                    for (int column = 0; column < 10; ++column)
                    {
                        GUILayout.BeginVertical();
                        GUILayout.Label(s_Label, label, s_Size);
                        GUILayout.Button(s_Button, button, s_Size);
                        GUILayout.EndVertical();
                    }
                    GUILayout.EndHorizontal();
                }
        }

        static readonly GUILayoutOption[] s_Size = { GUILayout.Width(80), GUILayout.Height(20) };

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
