// A script's windows as OnGUI code shows them: a plan of windows the test
// sets, shown in every pass, with window functions that note each event
// they see and may drag, throw or use the press.
using System;
using System.Collections.Generic;
using System.Reflection;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        class PlannedWindow
        {
            public int id;
            public Rect rect;
            public string flags; // m modal, d draggable by its top strip, x throws, e exits the GUI, l lays out two controls
        }

        static List<PlannedWindow> s_Plan = new List<PlannedWindow>();
        static List<string> s_WindowLog = new List<string>();
        static Dictionary<int, List<string>> s_Returned = new Dictionary<int, List<string>>();

        // The engine does this before GUI passes: the master event becomes
        // the GUI state's current event.
        // A script's own event made current, then what the next event found.
        static Event s_OwnEvent;
        public static void MakeOwnEventCurrent()
        {
            s_OwnEvent = new Event();
            s_OwnEvent.type = EventType.MouseUp;
            Event.current = s_OwnEvent;
        }
        public static string CurrentEventAfterOwn()
        {
            return (Event.current == s_OwnEvent ? "own " : "master ") + Event.current.type + ", own " + s_OwnEvent.type;
        }

        public static void MakeMasterEventCurrent()
        {
            typeof(Event).GetMethod("Internal_MakeMasterEventCurrent", BindingFlags.NonPublic | BindingFlags.Static).Invoke(null, null);
        }

        // "id x y w h flags;..." with flags "-" for none.
        public static void SetWindowPlan(string plan)
        {
            s_Plan.Clear();
            foreach (string entry in plan.Split(new char[] { ';' }, StringSplitOptions.RemoveEmptyEntries))
            {
                string[] f = entry.Split(' ');
                PlannedWindow w = new PlannedWindow();
                w.id = int.Parse(f[0]);
                w.rect = MakeRect(float.Parse(f[1]), float.Parse(f[2]), float.Parse(f[3]), float.Parse(f[4]));
                w.flags = f[5];
                s_Plan.Add(w);
            }
        }

        // The script's OnGUI.
        public static void ShowPlannedWindows()
        {
            EventType type = Event.current.type;
            if (type == EventType.MouseDown)
                s_WindowLog.Add("script:" + type);
            foreach (PlannedWindow w in s_Plan)
            {
                PlannedWindow planned = w;
                GUI.WindowFunction function = (id) => RunPlannedWindow(planned, id);
                Rect shown;
                try
                {
                    shown = planned.flags.Contains("m") ? GUI.ModalWindow(planned.id, planned.rect, function, "Modal")
                                                        : GUI.Window(planned.id, planned.rect, function, "Window");
                }
                catch (ArgumentException e)
                {
                    s_WindowLog.Add(planned.id + ":refused " + e.Message);
                    continue;
                }
                if (!s_Returned.ContainsKey(planned.id))
                    s_Returned[planned.id] = new List<string>();
                s_Returned[planned.id].Add(R(shown));
            }
        }

        static void RunPlannedWindow(PlannedWindow w, int id)
        {
            EventType type = Event.current.type;
            if (type != EventType.Layout && type != EventType.Repaint)
                s_WindowLog.Add(id + ":" + type);
            if (w.flags.Contains("d"))
                GUI.DragWindow(MakeRect(0, 0, w.rect.m_Width, 20));
            if (w.flags.Contains("l"))
            {
                Rect first = GUILayoutUtility.GetRect(30, 12);
                Rect second = GUILayoutUtility.GetRect(20, 6);
                if (type == EventType.Repaint)
                    s_WindowLog.Add(id + ":laid " + R(first) + " " + R(second));
            }
            if (type == EventType.MouseDown && w.flags.Contains("x"))
                throw new InvalidOperationException("window " + id + " failed");
            if (type == EventType.MouseDown && w.flags.Contains("e"))
                throw new ExitGUIException();
        }

        // The input events the windows and the script saw, then forgets them.
        public static string TakeWindowLog()
        {
            string log = string.Join(",", s_WindowLog.ToArray());
            s_WindowLog.Clear();
            return log;
        }

        // Every rectangle the window calls for this ID returned, then forgets them.
        public static string TakeReturnedRects(int id)
        {
            List<string> returned;
            if (!s_Returned.TryGetValue(id, out returned))
                return "";
            s_Returned.Remove(id);
            return string.Join("|", returned.ToArray());
        }

        public static void DragOutsideAWindow() { GUI.DragWindow(MakeRect(0, 0, 10, 10)); }
        public static void MoveWindowInDepth(int id, bool front)
        {
            if (front)
                GUI.BringWindowToFront(id);
            else
                GUI.BringWindowToBack(id);
        }
    }
}
