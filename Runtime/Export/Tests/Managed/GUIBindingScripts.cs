// Probes of the immediate-mode GUI bindings: GUI state, clip stack, events
// and the native controls, called as OnGUI code calls them.
using System;
using System.Reflection;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        static string R(Rect r) { return F(r.m_XMin) + "," + F(r.m_YMin) + "," + F(r.m_Width) + "," + F(r.m_Height); }
        static Rect MakeRect(float x, float y, float w, float h) { Rect r = new Rect(); r.m_XMin = x; r.m_YMin = y; r.m_Width = w; r.m_Height = h; return r; }

        // Each GUI call kind made from a worker thread, one outcome per line.
        public static string GUICallsOnOtherThread()
        {
            Event made = null;
            string outcome = null;
            Thread thread = new Thread(() =>
            {
                made = new Event(); // creating a record is allowed anywhere
                outcome = Outcome(() => { Color c = GUI.color; }) + "~~" + Outcome(() => GUIUtility.hotControl = 3) + "~~" +
                          Outcome(() => GUIClip.GetTopRect()) + "~~" + Outcome(() => { EventType t = made.type; }) + "~~" +
                          Outcome(() => { float s = new GUISettings().cursorFlashSpeed; });
            });
            thread.Start();
            thread.Join();
            return outcome;
        }

        public static string PermanentIDs() { int a = GUIUtility.GetPermanentControlID(); return a + "," + GUIUtility.GetPermanentControlID(); }
        public static string Tooltip() { return GUI.tooltip; }
        public static void SetTooltip(string text) { GUI.tooltip = text; }
        public static bool HasModalWindow() { return GUIUtility.hasModalWindow; }
        public static string EmptyClipRects() { return R(GUIClip.GetTopRect()) + "|" + R(GUIClip.topmostRect); }
        public static float CursorFlashSpeed() { return new GUISettings().cursorFlashSpeed; }

        public static string NewEvent()
        {
            Event e = new Event();
            return (int)e.rawType + "|" + e.button + "|" + e.clickCount + "|" + (int)e.character + "|" + e.keyCode + "|[" + e.commandName + "]";
        }

        // The raw and seen type of a fresh event of the given type, before and after Use.
        public static string TypesOf(int type)
        {
            Event e = new Event();
            e.type = (EventType)type;
            string before = (int)e.rawType + "," + (int)e.type;
            e.Use();
            return before + "|" + (int)e.rawType + "," + (int)e.type;
        }

        public static int TypeForControl(int type, int controlID)
        {
            Event e = new Event();
            e.type = (EventType)type;
            return (int)e.GetTypeForControl(controlID);
        }

        public static string FieldRoundTrip()
        {
            Event e = new Event();
            e.keyCode = 65536 + 97;
            e.character = '\u00e9';
            e.modifiers = EventModifiers.Shift | EventModifiers.Command;
            Vector2 p = new Vector2(); p.x = 3.5f; p.y = -2;
            e.mousePosition = p;
            e.commandName = "Copy";
            Event copy = new Event(e);
            e.commandName = "Paste";
            string cleared;
            { Event c = new Event(e); c.commandName = null; cleared = "[" + c.commandName + "]"; }
            return e.keyCode + "|" + (int)e.character + "|" + (int)e.modifiers + "|" + F(e.mousePosition.x) + "," + F(e.mousePosition.y) + "|" +
                   copy.commandName + "|" + e.commandName + "|" + cleared + "|" + F(copy.mousePosition.x);
        }

        // PopEvent on the given event: whether it answered and the fields after.
        public static string PopInto()
        {
            Event e = new Event();
            e.button = 2;
            e.commandName = "Keep";
            bool popped = Event.PopEvent(e);
            return popped + "|" + (int)e.rawType + "|" + e.button + "|" + e.commandName + "|" + Event.GetEventCount();
        }

        static void Free(object wrapper)
        {
            // What a dispose followed by the finaliser does: Cleanup twice.
            MethodInfo cleanup = wrapper.GetType().GetMethod("Cleanup", BindingFlags.NonPublic | BindingFlags.Instance);
            cleanup.Invoke(wrapper, null);
            cleanup.Invoke(wrapper, null);
        }

        static string Inner(Action action)
        {
            return Outcome(() =>
            {
                try { action(); }
                catch (TargetInvocationException e) { throw e.InnerException; }
            });
        }

        // Calls on freed records, each raising instead of reading freed memory.
        public static string FreedRecords()
        {
            Event e = new Event();
            Free(e);
            GUIStyle style = new GUIStyle();
            Free(style);
            Rect r = MakeRect(0, 0, 10, 10);
            return Inner(() => { int b = e.button; }) + "\n" + Inner(() => e.Use()) + "\n" + Inner(() => Event.PopEvent(e)) + "\n" +
                   Inner(() => new Event(e)) + "\n" + Inner(() => GUI.Label(r, "x", style)) + "\n" + Inner(() => GUI.Button(r, "x", style)) + "\n" +
                   Inner(() => GUI.Toggle(r, false, new GUIContent("x"), style));
        }

        public static string LabelWithNullContent() { return Outcome(() => GUI.Label(MakeRect(0, 0, 10, 10), (GUIContent)null)); }

        public static bool Button(float x, float y, float w, float h, string text) { return GUI.Button(MakeRect(x, y, w, h), text); }

        // A button whose every state has the background, drawn without text.
        public static bool ButtonWithBackground(float x, float y, float w, float h, Texture2D background)
        {
            GUIStyle style = new GUIStyle();
            style.normal.background = background;
            style.hover.background = background;
            style.active.background = background;
            return GUI.Button(MakeRect(x, y, w, h), GUIContent.none, style);
        }

        public static string ColorsAndFlags()
        {
            Color c = new Color(); c.r = 0.25f; c.g = 0.5f; c.b = 0.75f; c.a = 1;
            GUI.backgroundColor = c;
            GUI.enabled = false;
            GUI.changed = true;
            GUI.depth = -4;
            string result = F(GUI.backgroundColor.b) + "|" + GUI.enabled + "|" + GUI.changed + "|" + GUI.depth;
            GUI.enabled = true;
            return result;
        }
    

        public static int s_WindowCalls;
        public static int s_LastWindowID;

        public static string ShowWindow(int id)
        {
            Rect shown = GUI.Window(id, MakeRect(5, 6, 70, 80), (windowID) => { ++s_WindowCalls; s_LastWindowID = windowID; }, "Title");
            return R(shown) + "|" + R(GUILayoutUtility.GetWindowRect(id));
        }

        public static void ShowModalWindow(int id) { GUI.ModalWindow(id, MakeRect(1, 2, 3, 4), (windowID) => ++s_WindowCalls, "Modal"); }
        public static string WindowRectAndModal(int id) { return R(GUILayoutUtility.GetWindowRect(id)) + "|" + GUIUtility.hasModalWindow; }
        public static int WindowCalls() { return s_WindowCalls; }
        public static int LastWindowID() { return s_LastWindowID; }

        public static string RectOffsetMath()
        {
            RectOffset o = new RectOffset(2, 3, 4, 5);
            Rect grown = o.Add(MakeRect(10, 10, 100, 50));
            return o.horizontal + "|" + o.vertical + "|" + R(grown) + "|" + R(o.Remove(grown));
        }

        public static string RectOffsetExtremes()
        {
            RectOffset o = new RectOffset(int.MaxValue, 1, int.MinValue, -1);
            return o.horizontal + "|" + o.vertical;
        }

        public static string NewStyleDefaults()
        {
            GUIStyle s = new GUIStyle();
            GUIStyleState state = new GUIStyleState();
            return s.richText + "|" + s.wordWrap + "|" + s.stretchWidth + "|" + s.stretchHeight + "|[" + s.name + "]|" +
                   F(state.textColor.r) + "," + F(state.textColor.a) + "|" + (state.background == null) + "|" + (s.normal.background == null) +
                   "|" + s.fontSize + "|" + s.alignment;
        }

        public static string NameRoundTrip(string name) { GUIStyle s = new GUIStyle(); s.name = name; return s.name; }

        // A style whose hover colour was set through its borrowed state, and
        // its padding through its borrowed offset.
        public static GUIStyle StyleWithHoverColor()
        {
            GUIStyle s = new GUIStyle();
            Color c = new Color(); c.r = 0.5f; c.g = 0.25f; c.b = 1; c.a = 1;
            s.hover.textColor = c;
            s.padding.left = 7;
            s.wordWrap = true;
            return s;
        }

        public static string CopiedStyleIsIndependent()
        {
            GUIStyle a = new GUIStyle();
            a.name = "a";
            a.margin.top = 3;
            GUIStyle b = new GUIStyle(a);
            a.name = "changed";
            a.margin.top = 9;
            b.border = a.margin; // copies the record, not the view
            a.margin.top = 11;
            return b.name + "|" + b.margin.top + "|" + b.border.top;
        }

        // A state handed out by a style keeps the style alive after the
        // script drops it.
        public static string BorrowedStateOutlivesItsStyle()
        {
            GUIStyleState state = MakeStyleAndKeepOnlyState();
            for (int i = 0; i < 3; ++i)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
            return F(state.textColor.g);
        }

        static GUIStyleState MakeStyleAndKeepOnlyState()
        {
            GUIStyle s = new GUIStyle();
            Color c = new Color(); c.g = 0.75f; c.a = 1;
            s.onActive.textColor = c;
            return s.onActive;
        }

        public static void SetBackground(Texture2D texture) { s_KeptState = new GUIStyleState(); s_KeptState.background = texture; }
        public static bool BackgroundIsNull() { return s_KeptState.background == null; }
        static GUIStyleState s_KeptState;

        public static string FreedStyleCalls()
        {
            GUIStyle style = new GUIStyle();
            Free(style);
            return Inner(() => { string n = style.name; }) + "~~" + Inner(() => { GUIStyleState n = style.normal; }) + "~~" +
                   Inner(() => style.fontSize = 3) + "~~" + Inner(() => style.CalcSize(GUIContent.none)) + "~~" +
                   Inner(() => new GUIStyle(style));
        }
    }
}
