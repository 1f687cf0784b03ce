// A script's automatic layout as the engine runs it: BeginGUI, the OnGUI
// body, EndGUI, once for the layout event and once for the event after it.
using System;
using System.Collections.Generic;
using System.Reflection;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        static GUIStyle s_LayoutStyle;
        static List<string> s_LayoutRects = new List<string>();

        static void RunGUIPass(int instanceID, Action body)
        {
            BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Static;
            typeof(GUIUtility).GetMethod("BeginGUI", flags).Invoke(null, new object[] { 0, instanceID, 1 });
            body();
            typeof(GUIUtility).GetMethod("EndGUI", flags).Invoke(null, new object[] { 1 });
        }

        static void Note(Rect r) { if (Event.current.type != EventType.Layout) s_LayoutRects.Add(R(r)); }

        // Two controls, then a horizontal group of two, then a control more
        // in every pass after the layout event when extra is set.
        public static string LayoutPass(int instanceID, bool extra)
        {
            if (s_LayoutStyle == null)
            {
                s_LayoutStyle = new GUIStyle();
                s_LayoutStyle.margin = new RectOffset(2, 3, 4, 5);
            }
            s_LayoutRects.Clear();
            bool layout = Event.current.type == EventType.Layout;
            GUIContent content = new GUIContent("x");
            RunGUIPass(instanceID, () =>
            {
                Note(GUILayoutUtility.GetRect(content, s_LayoutStyle, GUILayout.Width(50), GUILayout.Height(20)));
                Note(GUILayoutUtility.GetRect(content, s_LayoutStyle, GUILayout.Width(50), GUILayout.Height(20)));
                GUILayout.BeginHorizontal();
                Note(GUILayoutUtility.GetRect(content, s_LayoutStyle, GUILayout.Width(50), GUILayout.Height(20)));
                Note(GUILayoutUtility.GetRect(content, s_LayoutStyle, GUILayout.Width(30), GUILayout.Height(10)));
                GUILayout.EndHorizontal();
                if (extra && !layout)
                    Note(GUILayoutUtility.GetRect(content, s_LayoutStyle, GUILayout.Width(7), GUILayout.Height(8)));
            });
            return string.Join("|", s_LayoutRects.ToArray());
        }

        public static string UnbalancedGroup(int instanceID)
        {
            return Outcome(() => RunGUIPass(instanceID, () => GUILayout.EndVertical()));
        }
    }
}
