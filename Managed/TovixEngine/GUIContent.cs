using System;
using System.Runtime.InteropServices;

namespace TovixEngine
{
    // What a control shows. The engine reads the three fields by name.
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        string m_Text = string.Empty;
        Texture m_Image;
        string m_Tooltip = string.Empty;

        public static GUIContent none = new GUIContent(string.Empty);
        static readonly GUIContent s_Text = new GUIContent();

        public GUIContent() {}
        public GUIContent(string text) { this.text = text; }
        public GUIContent(string text, string tooltip) { this.text = text; this.tooltip = tooltip; }
        public GUIContent(Texture image) { m_Image = image; }
        public GUIContent(GUIContent other) { m_Text = other.m_Text; m_Image = other.m_Image; m_Tooltip = other.m_Tooltip; }

        public string text { get { return m_Text; } set { m_Text = value; } }
        public Texture image { get { return m_Image; } set { m_Image = value; } }
        public string tooltip { get { return m_Tooltip; } set { m_Tooltip = value; } }

        // One reused content for the string forms of the controls.
        internal static GUIContent Temp(string text)
        {
            s_Text.m_Text = text;
            s_Text.m_Image = null;
            s_Text.m_Tooltip = string.Empty;
            return s_Text;
        }
    }
}
