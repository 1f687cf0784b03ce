using System;

namespace TovixEngine
{
    // A set of styles for the built-in controls. The engine's built-in skin
    // is a stored one of these; its field names are its stored form.
    public sealed class GUISkin : ScriptableObject
    {
        // Null: the default font.
        [SerializeField] Font m_Font;
        [SerializeField] GUIStyle m_box = new GUIStyle();
        [SerializeField] GUIStyle m_label = new GUIStyle();
        [SerializeField] GUIStyle m_textField = new GUIStyle();
        [SerializeField] GUIStyle m_textArea = new GUIStyle();
        [SerializeField] GUIStyle m_button = new GUIStyle();
        [SerializeField] GUIStyle m_toggle = new GUIStyle();
        [SerializeField] GUIStyle m_window = new GUIStyle();
        [SerializeField] GUIStyle m_horizontalSlider = new GUIStyle();
        [SerializeField] GUIStyle m_horizontalSliderThumb = new GUIStyle();
        [SerializeField] GUIStyle m_verticalSlider = new GUIStyle();
        [SerializeField] GUIStyle m_verticalSliderThumb = new GUIStyle();
        [SerializeField] GUIStyle m_horizontalScrollbar = new GUIStyle();
        [SerializeField] GUIStyle m_horizontalScrollbarThumb = new GUIStyle();
        [SerializeField] GUIStyle m_horizontalScrollbarLeftButton = new GUIStyle();
        [SerializeField] GUIStyle m_horizontalScrollbarRightButton = new GUIStyle();
        [SerializeField] GUIStyle m_verticalScrollbar = new GUIStyle();
        [SerializeField] GUIStyle m_verticalScrollbarThumb = new GUIStyle();
        [SerializeField] GUIStyle m_verticalScrollbarUpButton = new GUIStyle();
        [SerializeField] GUIStyle m_verticalScrollbarDownButton = new GUIStyle();
        [SerializeField] GUIStyle m_ScrollView = new GUIStyle();
        [SerializeField] GUIStyle[] m_CustomStyles = new GUIStyle[0];
        [SerializeField] GUISettings m_Settings = new GUISettings();

        public Font font { get { return m_Font; } set { m_Font = value; } }
        public GUIStyle box { get { return m_box; } set { m_box = value; } }
        public GUIStyle label { get { return m_label; } set { m_label = value; } }
        public GUIStyle textField { get { return m_textField; } set { m_textField = value; } }
        public GUIStyle textArea { get { return m_textArea; } set { m_textArea = value; } }
        public GUIStyle button { get { return m_button; } set { m_button = value; } }
        public GUIStyle toggle { get { return m_toggle; } set { m_toggle = value; } }
        public GUIStyle window { get { return m_window; } set { m_window = value; } }
        public GUIStyle horizontalSlider { get { return m_horizontalSlider; } set { m_horizontalSlider = value; } }
        public GUIStyle horizontalSliderThumb { get { return m_horizontalSliderThumb; } set { m_horizontalSliderThumb = value; } }
        public GUIStyle verticalSlider { get { return m_verticalSlider; } set { m_verticalSlider = value; } }
        public GUIStyle verticalSliderThumb { get { return m_verticalSliderThumb; } set { m_verticalSliderThumb = value; } }
        public GUIStyle horizontalScrollbar { get { return m_horizontalScrollbar; } set { m_horizontalScrollbar = value; } }
        public GUIStyle horizontalScrollbarThumb { get { return m_horizontalScrollbarThumb; } set { m_horizontalScrollbarThumb = value; } }
        public GUIStyle horizontalScrollbarLeftButton { get { return m_horizontalScrollbarLeftButton; } set { m_horizontalScrollbarLeftButton = value; } }
        public GUIStyle horizontalScrollbarRightButton { get { return m_horizontalScrollbarRightButton; } set { m_horizontalScrollbarRightButton = value; } }
        public GUIStyle verticalScrollbar { get { return m_verticalScrollbar; } set { m_verticalScrollbar = value; } }
        public GUIStyle verticalScrollbarThumb { get { return m_verticalScrollbarThumb; } set { m_verticalScrollbarThumb = value; } }
        public GUIStyle verticalScrollbarUpButton { get { return m_verticalScrollbarUpButton; } set { m_verticalScrollbarUpButton = value; } }
        public GUIStyle verticalScrollbarDownButton { get { return m_verticalScrollbarDownButton; } set { m_verticalScrollbarDownButton = value; } }
        public GUIStyle scrollView { get { return m_ScrollView; } set { m_ScrollView = value; } }
        public GUIStyle[] customStyles { get { return m_CustomStyles; } set { m_CustomStyles = value; } }
        public GUISettings settings { get { return m_Settings; } }
    }
}
