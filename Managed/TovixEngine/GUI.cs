using System;
using System.Runtime.CompilerServices;

namespace TovixEngine
{
    public enum FocusType { Native = 0, Keyboard = 1, Passive = 2 }

    // Thrown to leave the rest of a GUI pass; the pass ends quietly.
    public sealed class ExitGUIException : Exception {}

    public static class GUI
    {
        static readonly int s_ToggleHint = "Toggle".GetHashCode();

        public static Color color { get { Color c; INTERNAL_get_color(out c); return c; } set { INTERNAL_set_color(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_color(ref Color value);
        public static Color backgroundColor
        {
            get { Color c; INTERNAL_get_backgroundColor(out c); return c; }
            set { INTERNAL_set_backgroundColor(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_backgroundColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_backgroundColor(ref Color value);
        public static Color contentColor
        {
            get { Color c; INTERNAL_get_contentColor(out c); return c; }
            set { INTERNAL_set_contentColor(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_contentColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_set_contentColor(ref Color value);

        public static extern bool changed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static string tooltip { get { return Internal_GetTooltip() ?? string.Empty; } set { Internal_SetTooltip(value); } }
        internal static string mouseTooltip { get { return Internal_GetMouseTooltip(); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetTooltip();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetTooltip(string value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetMouseTooltip();

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void InitializeGUIClipTexture();
        internal static extern Material blendMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern Material blitMaterial { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern bool usePageScrollbars { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void InternalRepaintEditorWindow();

        static GUISkin s_Skin;
        // The skin the controls draw with; null sets back the default skin.
        public static GUISkin skin
        {
            get { return s_Skin != null ? s_Skin : GUIUtility.Internal_GetDefaultSkin(GUIUtility.s_SkinMode); }
            set { s_Skin = value; }
        }

        // Controls without a style of their own and no skin draw with a plain one.
        static GUIStyle StyleOrDefault(GUIStyle style) { return style ?? GUIStyle.none; }
        // The current skin's label (0), button (1) or toggle (2) style; null without a skin.
        static GUIStyle SkinStyle(int control)
        {
            GUISkin current = skin;
            if (current == null)
                return null;
            return control == 0 ? current.label : control == 1 ? current.button : current.toggle;
        }

        public static void Label(Rect position, string text) { Label(position, GUIContent.Temp(text), SkinStyle(0)); }
        public static void Label(Rect position, GUIContent content) { Label(position, content, SkinStyle(0)); }
        public static void Label(Rect position, string text, GUIStyle style) { Label(position, GUIContent.Temp(text), style); }
        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            INTERNAL_CALL_DoLabel(ref position, content, StyleOrDefault(style).m_Ptr);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DoLabel(ref Rect position, GUIContent content, IntPtr style);

        public static bool Button(Rect position, string text) { return Button(position, GUIContent.Temp(text), SkinStyle(1)); }
        public static bool Button(Rect position, GUIContent content) { return Button(position, content, SkinStyle(1)); }
        public static bool Button(Rect position, string text, GUIStyle style) { return Button(position, GUIContent.Temp(text), style); }
        public static bool Button(Rect position, GUIContent content, GUIStyle style)
        {
            return INTERNAL_CALL_DoButton(ref position, content, StyleOrDefault(style).m_Ptr);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_DoButton(ref Rect position, GUIContent content, IntPtr style);

        public static bool Toggle(Rect position, bool value, string text) { return Toggle(position, value, GUIContent.Temp(text), SkinStyle(2)); }
        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            int id = GUIUtility.GetControlID(s_ToggleHint, FocusType.Native, position);
            return INTERNAL_CALL_DoToggle(ref position, id, value, content, StyleOrDefault(style).m_Ptr);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_DoToggle(ref Rect position, int id, bool value, GUIContent content, IntPtr style);

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetNextControlName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string GetNameOfFocusedControl();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FocusControl(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FocusWindow(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnfocusWindow();

        public delegate void WindowFunction(int id);

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text)
        {
            GUISkin current = skin;
            return DoWindow(id, clientRect, func, GUIContent.Temp(text), current != null ? current.window : GUIStyle.none, current, true);
        }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style)
        {
            return DoWindow(id, clientRect, func, title, style, skin, true);
        }
        public static Rect ModalWindow(int id, Rect clientRect, WindowFunction func, string text)
        {
            GUISkin current = skin;
            return INTERNAL_CALL_DoModalWindow(id, ref clientRect, func, new GUIContent(text), current != null ? current.window : GUIStyle.none,
                                               current);
        }
        static Rect DoWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout)
        {
            return INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, forceRectOnLayout);
        }
        static Rect INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout)
        {
            Rect value;
            INTERNAL_CALL_DoWindow(id, ref clientRect, func, title, style, skin, forceRectOnLayout, out value);
            return value;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DoWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style, GUISkin skin, bool forceRectOnLayout, out Rect value);
        static Rect INTERNAL_CALL_DoModalWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style, GUISkin skin)
        {
            Rect value;
            INTERNAL_CALL_DoModalWindow(id, ref clientRect, func, content, style, skin, out value);
            return value;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DoModalWindow(int id, ref Rect clientRect, WindowFunction func, GUIContent content, GUIStyle style, GUISkin skin, out Rect value);

        public static void DragWindow(Rect position) { INTERNAL_CALL_DragWindow(ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_DragWindow(ref Rect position);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BringWindowToFront(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void BringWindowToBack(int windowID);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_BeginWindows();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Internal_EndWindows();

        // Called directly, not through reflection, so that an exception of the
        // window function reaches the engine as itself.
        static void CallWindowDelegate(WindowFunction function, int id, GUISkin skin, int forceRect, float width, float height, GUIStyle style)
        {
            if (function == null)
                return;
            // Not run on a script destroyed since it showed the window (the
            // window goes at the next layout).
            Object owner = function.Target as Object;
            if (!ReferenceEquals(owner, null) && owner == null)
                return;
            GUILayoutUtility.BeginWindow(id);
            try
            {
                function(id);
            }
            finally
            {
                GUILayoutUtility.EndWindow(style != null ? style.padding.left : 0, style != null ? style.padding.top : 0);
            }
        }
    }

    public static class GUIUtility
    {
        internal static int s_SkinMode;
        internal static int s_OriginalID;

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetControlID(int hint, FocusType focus);
        public static int GetControlID(FocusType focus) { return GetControlID(0, focus); }
        public static int GetControlID(int hint, FocusType focus, Rect position)
        {
            return INTERNAL_CALL_Internal_GetNextControlID2(hint, focus, ref position);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetNextControlID2(int hint, FocusType focus, ref Rect position);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetPermanentControlID();

        public static int hotControl { get { return Internal_GetHotControl(); } set { Internal_SetHotControl(value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetHotControl();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetHotControl(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void UpdateUndoName();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void SetDidGUIWindowsEatLastEvent(bool value);

        public static extern int keyboardControl { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern string systemCopyBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern GUISkin Internal_GetDefaultSkin(int skinMode);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern GUISkin Internal_GetBuiltinSkin(int skin);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_ExitGUI();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetGUIDepth();
        internal static int guiDepth { get { return Internal_GetGUIDepth(); } }
        internal static extern bool mouseUsed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool hasModalWindow { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern bool textFieldInput { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static void ExitGUI()
        {
            Internal_ExitGUI();
            throw new ExitGUIException();
        }

        public static Vector2 GUIToScreenPoint(Vector2 guiPoint) { return GUIClip.Unclip(guiPoint); }
        public static Vector2 ScreenToGUIPoint(Vector2 screenPoint) { return GUIClip.Clip(screenPoint); }

        // The engine calls these three around every script's GUI pass.
        static void BeginGUI(int skin, int instanceID, int useGUILayout)
        {
            s_SkinMode = skin;
            s_OriginalID = instanceID;
            if (useGUILayout != 0)
                GUILayoutUtility.Begin(instanceID);
        }

        static void EndGUI(int layoutType)
        {
            if (Event.current != null && Event.current.rawType == EventType.Layout && layoutType != 0)
                GUILayoutUtility.Layout();
            GUILayoutUtility.End();
        }

        // True when the exception ended the GUI pass on purpose.
        static bool EndGUIFromException(Exception exception)
        {
            GUILayoutUtility.End();
            for (Exception e = exception; e != null; e = e.InnerException)
                if (e is ExitGUIException)
                    return true;
            return false;
        }
    }

    public static class GUIClip
    {
        internal static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
        {
            INTERNAL_CALL_Push(ref screenRect, ref scrollOffset, ref renderOffset, resetOffset);
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Push(ref Rect screenRect, ref Vector2 scrollOffset, ref Vector2 renderOffset, bool resetOffset);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Pop();
        public static Rect GetTopRect() { Rect value; GetTopRect(out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetTopRect(out Rect value);
        public static extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static Rect topmostRect { get { Rect value; get_topmostRect(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void get_topmostRect(out Rect value);
        public static Rect visibleRect { get { Rect value; get_visibleRect(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void get_visibleRect(out Rect value);

        public static Vector2 Unclip(Vector2 pos) { INTERNAL_CALL_Unclip_Vector2(ref pos); return pos; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Unclip_Vector2(ref Vector2 pos);
        public static Rect Unclip(Rect rect) { INTERNAL_CALL_Unclip_Rect(ref rect); return rect; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Unclip_Rect(ref Rect rect);
        public static Vector2 Clip(Vector2 absolutePos) { INTERNAL_CALL_Clip_Vector2(ref absolutePos); return absolutePos; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Clip_Vector2(ref Vector2 absolutePos);
        public static Rect Clip(Rect absoluteRect) { INTERNAL_CALL_Internal_Clip_Rect(ref absoluteRect); return absoluteRect; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_Clip_Rect(ref Rect absoluteRect);

        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void Reapply();
        internal static Matrix4x4 GetMatrix() { Matrix4x4 value; GetMatrix(out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetMatrix(out Matrix4x4 value);
        internal static void SetMatrix(Matrix4x4 m) { INTERNAL_CALL_SetMatrix(ref m); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetMatrix(ref Matrix4x4 m);

        internal static Vector2 absoluteMousePosition
        {
            get { Vector2 value = new Vector2(); Internal_GetAbsoluteMousePosition(ref value); return value; }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetAbsoluteMousePosition(ref Vector2 value);
    }

    // A skin's text-editing settings; stored with the skin.
    [Serializable]
    public sealed class GUISettings
    {
        [SerializeField] bool m_DoubleClickSelectsWord = true;
        [SerializeField] bool m_TripleClickSelectsLine = true;
        [SerializeField] Color m_CursorColor = new Color { r = 1, g = 1, b = 1, a = 1 };
        // Negative: the system's own caret rate.
        [SerializeField] float m_CursorFlashSpeed = -1;
        [SerializeField] Color m_SelectionColor = new Color { r = 0.5f, g = 0.5f, b = 1, a = 1 };

        public bool doubleClickSelectsWord { get { return m_DoubleClickSelectsWord; } set { m_DoubleClickSelectsWord = value; } }
        public bool tripleClickSelectsLine { get { return m_TripleClickSelectsLine; } set { m_TripleClickSelectsLine = value; } }
        public Color cursorColor { get { return m_CursorColor; } set { RequireFinite("GUISettings.cursorColor", value); m_CursorColor = value; } }
        public float cursorFlashSpeed
        {
            get { return m_CursorFlashSpeed >= 0 ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed(); }
            set { RequireFinite("GUISettings.cursorFlashSpeed", value); m_CursorFlashSpeed = value; }
        }
        public Color selectionColor { get { return m_SelectionColor; } set { RequireFinite("GUISettings.selectionColor", value); m_SelectionColor = value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern float Internal_GetCursorFlashSpeed();

        // The colours tint every caret and selection the skin draws and the
        // speed times the caret's blink: NaN or infinity is refused as the
        // native setters refuse it, and the old value kept.
        static void RequireFinite(string member, float value)
        {
            if (float.IsNaN(value) || float.IsInfinity(value))
                throw new System.ArgumentException(member + ": the value must be finite (not NaN or infinite)");
        }
        static void RequireFinite(string member, Color value)
        {
            RequireFinite(member, value.r);
            RequireFinite(member, value.g);
            RequireFinite(member, value.b);
            RequireFinite(member, value.a);
        }
    }
}
