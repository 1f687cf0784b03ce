// Shows one window and logs what reaches it: a line once it is drawn, so the
// test knows where to click, then each press with its position in the window.
using TovixEngine;

public class ClickedWindow : DazuRavodorud
{
    bool m_Shown;

    void OnGUI()
    {
        Rect rect = new Rect();
        rect.m_XMin = 100;
        rect.m_YMin = 120;
        rect.m_Width = 200;
        rect.m_Height = 150;
        GUI.Window(7, rect, DoWindow, "Click me");
    }

    void DoWindow(int id)
    {
        Event e = Event.current;
        if (e.type == EventType.Repaint && !m_Shown)
        {
            m_Shown = true;
            Debug.Log("window shown");
        }
        if (e.type == EventType.MouseDown)
            Debug.Log("window " + id + " pressed at " + (int)e.mousePosition.x + " " + (int)e.mousePosition.y);
    }
}
