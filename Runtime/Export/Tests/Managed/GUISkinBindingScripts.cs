// Probes of the built-in skin as scripts see it.
using System;
using System.Reflection;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        // The utility's skin calls, as the engine registers them.
        static GUISkin SkinCall(string name, int argument)
        {
            MethodInfo call = typeof(GUIUtility).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Static);
            return (GUISkin)call.Invoke(null, new object[] { argument });
        }

        static string O(RectOffset o) { return o.left + "," + o.right + "," + o.top + "," + o.bottom; }
        static string Bg(GUIStyleState s) { return s.background != null ? s.background.name : "-"; }

        // A style's name, border, padding, alignment and normal/hover/active/on backgrounds.
        static string StyleLine(GUIStyle s)
        {
            return s.name + "|" + O(s.border) + "|" + O(s.padding) + "|" + (int)s.alignment + "|" + s.wordWrap + "|" + s.fixedHeight + "|" +
                   Bg(s.normal) + "|" + Bg(s.hover) + "|" + Bg(s.active) + "|" + Bg(s.onNormal);
        }

        // The skin asked for by script type: as a skin, as another script
        // type of the same engine class, and with an empty name.
        public static string BuiltinSkinByType()
        {
            const string name = "GameSkin/GameSkin.guiskin";
            string text = (Resources.GetBuiltinResource(typeof(GUISkin), name) != null) + "|" +
                          (Resources.GetBuiltinResource(typeof(ScriptableObject), name) != null) + "|" +
                          (Resources.GetBuiltinResource(typeof(Settings), name) != null) + "|";
            return text + ProbeOutcome.Of(() => Resources.GetBuiltinResource(typeof(GUISkin), ""));
        }

        public static string SkinStyles()
        {
            GUISkin skin = SkinCall("Internal_GetBuiltinSkin", 0);
            if (skin == null)
                return "<no skin>";
            GUIStyle[] styles = { skin.box, skin.label, skin.textField, skin.textArea, skin.button, skin.toggle, skin.window,
                                  skin.horizontalSlider, skin.horizontalSliderThumb, skin.verticalSlider, skin.verticalSliderThumb,
                                  skin.horizontalScrollbar, skin.horizontalScrollbarThumb, skin.horizontalScrollbarLeftButton,
                                  skin.horizontalScrollbarRightButton, skin.verticalScrollbar, skin.verticalScrollbarThumb,
                                  skin.verticalScrollbarUpButton, skin.verticalScrollbarDownButton, skin.scrollView };
            string text = "";
            foreach (GUIStyle s in styles)
                text += (s == null ? "<null>" : StyleLine(s)) + "\n";
            return text;
        }

        public static string SkinSettingsAndDefaults()
        {
            GUISkin skin = SkinCall("Internal_GetBuiltinSkin", 0);
            GUISettings settings = skin.settings;
            return (skin.font == null) + "|" + skin.customStyles.Length + "|" + settings.doubleClickSelectsWord + "|" +
                   settings.tripleClickSelectsLine + "|" + (settings.cursorFlashSpeed == new GUISettings().cursorFlashSpeed) + "|" +
                   (GUI.skin == skin) + "|" + (SkinCall("Internal_GetDefaultSkin", 5) == skin) + "|" + (SkinCall("Internal_GetBuiltinSkin", 1) == null);
        }

        // A script's own skin replaces the default until set back to null.
        public static string SkinAssignment()
        {
            GUISkin builtin = GUI.skin;
            GUISkin own = ScriptableObject.CreateInstance<GUISkin>();
            GUI.skin = own;
            bool replaced = GUI.skin == own;
            GUI.skin = null;
            return replaced + "|" + (GUI.skin == builtin);
        }
    }
}
