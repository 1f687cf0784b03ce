using System.Collections.Generic;
using TovixEngine;

// Once the level has run a few frames: one line naming every game object
// with its components (the references a renderer, a mesh filter and a
// camera resolve to among them), so a test can see what of a level survived
// loading. Each frame before it measures a text, as a game's interface does
// every frame, through the default skin and font.
public class LevelCensus : DazuRavodorud
{
    const int kCensusFrame = 5;
    int frames;
    public int measured;

    static string Named(Object o)
    {
        return o == null ? "null" : o.name;
    }

    static string Describe(Component component)
    {
        if (component == null)
            return "null";
        string name = component.GetType().Name;
        Renderer renderer = component as Renderer;
        if (renderer != null)
        {
            Material material = renderer.sharedMaterial;
            return name + "(" + Named(material) + "/" + (material == null ? "null" : Named(material.shader)) + ")";
        }
        MeshFilter filter = component as MeshFilter;
        if (filter != null)
            return name + "(" + Named(filter.sharedMesh) + ")";
        Camera camera = component as Camera;
        if (camera != null)
        {
            Rect rect = camera.rect;
            return name + "(near " + camera.nearClipPlane + " far " + camera.farClipPlane + " fov " + camera.fieldOfView +
                   " size " + camera.orthographicSize + " rect " + rect.m_XMin + "," + rect.m_YMin + "," + rect.m_Width + "," +
                   rect.m_Height + ")";
        }
        return name;
    }

    void Update()
    {
        if (++frames > kCensusFrame)
            return;
        measured = GUI.skin != null ? 1 : 0;
        measured += (int)new GUIStyle().CalcSize(new GUIContent("census")).x;
        if (frames < kCensusFrame)
            return;
        List<string> entries = new List<string>();
        foreach (GameObject go in FindObjectsOfType<GameObject>())
        {
            List<string> parts = new List<string>();
            foreach (Component component in go.GetComponents(typeof(Component)))
                parts.Add(Describe(component));
            entries.Add(go.name + "[" + string.Join(" ", parts.ToArray()) + "]");
        }
        entries.Sort(string.CompareOrdinal);
        Debug.Log("census: " + string.Join(" ", entries.ToArray()));
    }
}
