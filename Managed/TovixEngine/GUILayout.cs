using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace TovixEngine
{
    // A fixed width or height for one automatically laid out control.
    public sealed class GUILayoutOption
    {
        internal readonly bool m_Width;
        internal readonly float m_Value;
        internal GUILayoutOption(bool width, float value) { m_Width = width; m_Value = value; }
    }

    // The automatic layout pass: during the layout event every control asks
    // for its size; at the end of that event the groups are laid out; every
    // later event of the frame hands the rectangles out in the same order.
    // Entries and groups are kept and reused, so a steady GUI allocates
    // nothing per frame.
    public static class GUILayoutUtility
    {
        internal sealed class Entry
        {
            internal float m_MinWidth, m_MinHeight;
            internal int m_MarginLeft, m_MarginRight, m_MarginTop, m_MarginBottom;
            internal Rect m_Rect;
            internal Group m_Group; // set for a nested group
        }

        internal sealed class Group
        {
            internal bool m_Horizontal;
            internal readonly List<Entry> m_Entries = new List<Entry>();
            internal int m_Count;  // entries asked for in the last layout event
            internal int m_Cursor; // next entry handed out
            internal float m_Width, m_Height;

            internal void Reset(bool horizontal)
            {
                m_Horizontal = horizontal;
                m_Count = 0;
                m_Cursor = 0;
            }

            internal Entry Add()
            {
                if (m_Count == m_Entries.Count)
                    m_Entries.Add(new Entry());
                Entry entry = m_Entries[m_Count++];
                entry.m_Group = null;
                entry.m_MarginLeft = entry.m_MarginRight = entry.m_MarginTop = entry.m_MarginBottom = 0;
                return entry;
            }

            // The next entry of this frame; null once the script asked for
            // more controls than in its layout event.
            internal Entry Next() { return m_Cursor < m_Count ? m_Entries[m_Cursor++] : null; }

            // Sizes bottom up: a horizontal group is as wide as its entries
            // and their margins side by side and as high as the highest.
            internal void CalcSize()
            {
                float along = 0, across = 0;
                for (int i = 0; i < m_Count; ++i)
                {
                    Entry e = m_Entries[i];
                    if (e.m_Group != null)
                    {
                        e.m_Group.CalcSize();
                        e.m_MinWidth = e.m_Group.m_Width;
                        e.m_MinHeight = e.m_Group.m_Height;
                    }
                    if (m_Horizontal)
                    {
                        along += e.m_MarginLeft + e.m_MinWidth + e.m_MarginRight;
                        across = Math.Max(across, e.m_MarginTop + e.m_MinHeight + e.m_MarginBottom);
                    }
                    else
                    {
                        along += e.m_MarginTop + e.m_MinHeight + e.m_MarginBottom;
                        across = Math.Max(across, e.m_MarginLeft + e.m_MinWidth + e.m_MarginRight);
                    }
                }
                m_Width = m_Horizontal ? along : across;
                m_Height = m_Horizontal ? across : along;
            }

            // Places the entries from the group's corner, top down.
            internal void Place(float x, float y)
            {
                for (int i = 0; i < m_Count; ++i)
                {
                    Entry e = m_Entries[i];
                    e.m_Rect.m_XMin = x + e.m_MarginLeft;
                    e.m_Rect.m_YMin = y + e.m_MarginTop;
                    e.m_Rect.m_Width = e.m_MinWidth;
                    e.m_Rect.m_Height = e.m_MinHeight;
                    if (e.m_Group != null)
                        e.m_Group.Place(e.m_Rect.m_XMin, e.m_Rect.m_YMin);
                    if (m_Horizontal)
                        x += e.m_MarginLeft + e.m_MinWidth + e.m_MarginRight;
                    else
                        y += e.m_MarginTop + e.m_MinHeight + e.m_MarginBottom;
                }
            }
        }

        // One script's (or one window's) layout, kept between frames.
        internal sealed class LayoutCache
        {
            internal readonly Group m_Top = new Group();
            internal readonly List<Group> m_Stack = new List<Group>();
            internal readonly List<Group> m_Spare = new List<Group>();
            internal readonly Group m_Unmatched = new Group(); // never holds entries
            internal int m_SpareUsed;

            internal Group Current { get { return m_Stack[m_Stack.Count - 1]; } }

            internal void Begin(bool layout)
            {
                m_Stack.Clear();
                m_Stack.Add(m_Top);
                if (layout)
                {
                    m_Top.Reset(false);
                    m_SpareUsed = 0;
                }
                else
                    m_Top.m_Cursor = 0;
            }

            internal Group NewGroup(bool horizontal)
            {
                if (m_SpareUsed == m_Spare.Count)
                    m_Spare.Add(new Group());
                Group group = m_Spare[m_SpareUsed++];
                group.Reset(horizontal);
                return group;
            }
        }

        static readonly Dictionary<int, LayoutCache> s_Caches = new Dictionary<int, LayoutCache>();
        static readonly Dictionary<int, LayoutCache> s_WindowCaches = new Dictionary<int, LayoutCache>();
        static LayoutCache s_Current;
        static LayoutCache s_Outer; // the script's cache while a window function runs

        static bool IsLayoutEvent { get { Event e = Event.current; return e != null && e.type == EventType.Layout; } }

        static LayoutCache CacheFor(Dictionary<int, LayoutCache> caches, int id)
        {
            LayoutCache cache;
            if (!caches.TryGetValue(id, out cache))
            {
                cache = new LayoutCache();
                caches.Add(id, cache);
            }
            return cache;
        }

        internal static void Begin(int instanceID)
        {
            s_Current = CacheFor(s_Caches, instanceID);
            s_Current.Begin(IsLayoutEvent);
        }

        // Lays out the script's groups from the top left of its GUI area.
        internal static void Layout()
        {
            if (s_Current == null)
                return;
            s_Current.m_Top.CalcSize();
            s_Current.m_Top.Place(0, 0);
        }

        internal static void End() { s_Current = null; }

        // A window function lays out in its own cache, inside the client area.
        internal static void BeginWindow(int windowID)
        {
            s_Outer = s_Current;
            s_Current = CacheFor(s_WindowCaches, windowID);
            s_Current.Begin(IsLayoutEvent);
        }

        internal static void EndWindow(float left, float top)
        {
            if (s_Current != null && IsLayoutEvent)
            {
                s_Current.m_Top.CalcSize();
                s_Current.m_Top.Place(left, top);
            }
            s_Current = s_Outer;
            s_Outer = null;
        }

        internal static void BeginGroup(bool horizontal)
        {
            if (s_Current == null)
                return;
            Group parent = s_Current.Current;
            if (IsLayoutEvent)
            {
                Group group = s_Current.NewGroup(horizontal);
                parent.Add().m_Group = group;
                s_Current.m_Stack.Add(group);
                return;
            }
            Entry entry = parent.Next();
            Group next = entry != null ? entry.m_Group : null;
            // More or other controls than in the layout event: an empty
            // group keeps the nesting balanced.
            if (next == null)
                next = s_Current.m_Unmatched;
            next.m_Cursor = 0;
            s_Current.m_Stack.Add(next);
        }

        internal static bool InHorizontalGroup
        {
            get { return s_Current != null && s_Current.Current.m_Horizontal; }
        }

        internal static void EndGroup()
        {
            if (s_Current == null)
                return;
            if (s_Current.m_Stack.Count > 1)
                s_Current.m_Stack.RemoveAt(s_Current.m_Stack.Count - 1);
            else
                Debug.LogError("GUILayout: EndHorizontal or EndVertical without a matching Begin.");
        }

        // The rectangle of the next control: its size during the layout event
        // (placed at the origin), its laid out place afterwards.
        public static Rect GetRect(GUIContent content, GUIStyle style)
        {
            return DoGetRect(content, style, null);
        }

        public static Rect GetRect(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return DoGetRect(content, style, options);
        }

        public static Rect GetRect(float width, float height)
        {
            return DoGetRect(width, height, null, null);
        }

        static Rect DoGetRect(GUIContent content, GUIStyle style, GUILayoutOption[] options)
        {
            // A control given both its width and height is not measured.
            bool fixedWidth = false, fixedHeight = false;
            if (options != null)
                for (int i = 0; i < options.Length; ++i)
                    if (options[i] != null)
                    {
                        fixedWidth |= options[i].m_Width;
                        fixedHeight |= !options[i].m_Width;
                    }
            Vector2 size = new Vector2();
            if (!(fixedWidth && fixedHeight) && style != null && content != null)
                size = style.CalcSize(content);
            return DoGetRect(size.x, size.y, style, options);
        }

        static Rect DoGetRect(float width, float height, GUIStyle style, GUILayoutOption[] options)
        {
            if (options != null)
                for (int i = 0; i < options.Length; ++i)
                    if (options[i] != null)
                    {
                        if (options[i].m_Width)
                            width = options[i].m_Value;
                        else
                            height = options[i].m_Value;
                    }
            Rect rect = new Rect();
            rect.m_Width = width;
            rect.m_Height = height;
            if (s_Current == null)
                return rect;
            Group group = s_Current.Current;
            if (IsLayoutEvent)
            {
                Entry entry = group.Add();
                entry.m_MinWidth = width;
                entry.m_MinHeight = height;
                if (style != null)
                {
                    RectOffset margin = style.margin;
                    entry.m_MarginLeft = margin.left;
                    entry.m_MarginRight = margin.right;
                    entry.m_MarginTop = margin.top;
                    entry.m_MarginBottom = margin.bottom;
                }
                return rect;
            }
            Entry next = group.Next();
            return next != null && next.m_Group == null ? next.m_Rect : rect;
        }

        internal static Rect Internal_GetWindowRect(int windowID)
        {
            Rect value;
            Internal_GetWindowRect(windowID, out value);
            return value;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetWindowRect(int windowID, out Rect value);
        internal static void Internal_MoveWindow(int windowID, Rect r) { INTERNAL_CALL_Internal_MoveWindow(windowID, ref r); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_MoveWindow(int windowID, ref Rect r);
        internal static Rect GetWindowsBounds() { Rect value; GetWindowsBounds(out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetWindowsBounds(out Rect value);
        // The rectangle of a window, the zero rectangle for an unknown one.
        public static Rect GetWindowRect(int windowID) { return Internal_GetWindowRect(windowID); }
    }

    // Controls placed by the layout pass, one under the other, or side by
    // side inside a horizontal group.
    public static class GUILayout
    {
        static GUIStyle Skin(int control)
        {
            GUISkin skin = GUI.skin;
            GUIStyle style = skin == null ? null : control == 0 ? skin.label : control == 1 ? skin.button : skin.toggle;
            return style ?? GUIStyle.none;
        }

        public static GUILayoutOption Width(float width) { return new GUILayoutOption(true, width); }
        public static GUILayoutOption Height(float height) { return new GUILayoutOption(false, height); }

        public static void Label(string text) { Label(GUIContent.Temp(text), Skin(0), null); }
        public static void Label(string text, GUIStyle style) { Label(GUIContent.Temp(text), style, null); }
        public static void Label(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            GUIStyle s = style ?? GUIStyle.none;
            GUI.Label(GUILayoutUtility.GetRect(content, s, options), content, s);
        }

        public static bool Button(string text) { return Button(GUIContent.Temp(text), Skin(1), null); }
        public static bool Button(string text, GUIStyle style) { return Button(GUIContent.Temp(text), style, null); }
        public static bool Button(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            GUIStyle s = style ?? GUIStyle.none;
            return GUI.Button(GUILayoutUtility.GetRect(content, s, options), content, s);
        }

        public static bool Toggle(bool value, string text) { return Toggle(value, GUIContent.Temp(text), Skin(2), null); }
        public static bool Toggle(bool value, GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            GUIStyle s = style ?? GUIStyle.none;
            return GUI.Toggle(GUILayoutUtility.GetRect(content, s, options), value, content, s);
        }

        // Empty room along the current group.
        public static void Space(float pixels)
        {
            if (GUILayoutUtility.InHorizontalGroup)
                GUILayoutUtility.GetRect(pixels, 0);
            else
                GUILayoutUtility.GetRect(0, pixels);
        }

        public static void BeginHorizontal() { GUILayoutUtility.BeginGroup(true); }
        public static void EndHorizontal() { GUILayoutUtility.EndGroup(); }
        public static void BeginVertical() { GUILayoutUtility.BeginGroup(false); }
        public static void EndVertical() { GUILayoutUtility.EndGroup(); }
    }
}
