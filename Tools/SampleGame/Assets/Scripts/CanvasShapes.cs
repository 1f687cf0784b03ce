using System.Collections.Generic;
using TovixEngine;

// The canvas content of the game's screens, drawn through canvas renderers
// (there are no widget classes): flat quads and lines of text in the
// engine's default font. Places are screen pixels from the lower left corner;
// the overlay canvas spans the screen with its origin at the centre.
public static class CanvasShapes
{
    // An overlay canvas on the object; its rectangle is the screen's.
    public static Rect MakeOverlay(GameObject go)
    {
        Canvas canvas = go.AddComponent<Canvas>();
        canvas.renderMode = RenderMode.ScreenSpaceOverlay;
        return ((RectTransform)canvas.transform).rect;
    }

    public static Color Rgb(int r, int g, int b)
    {
        return new Color { r = r / 255.0f, g = g / 255.0f, b = b / 255.0f, a = 1 };
    }

    // A width x height quad with its lower left corner at (x, y) of the screen.
    public static CanvasRenderer Quad(string name, Transform canvas, Rect screen, float x, float y, float width,
                                      float height, Color color)
    {
        CanvasRenderer renderer = Element(name, canvas, screen.m_XMin + x, screen.m_YMin + y);
        Resize(renderer, width, height);
        renderer.SetMaterial(Canvas.GetDefaultCanvasMaterial(), null);
        renderer.SetColor(color);
        return renderer;
    }

    // The quad's size from its lower left corner; nothing shows at zero width.
    public static void Resize(CanvasRenderer renderer, float width, float height)
    {
        List<UIVertex> vertices = new List<UIVertex>();
        float[] xs = { 0, 0, width, width };
        float[] ys = { 0, height, height, 0 };
        for (int i = 0; i < 4; ++i)
        {
            UIVertex v = new UIVertex();
            v.position = new Vector3 { x = xs[i], y = ys[i], z = 0 };
            v.normal = new Vector3 { x = 0, y = 0, z = -1 };
            v.color = new Color32 { r = 255, g = 255, b = 255, a = 255 };
            v.uv0 = new Vector2 { x = width > 0 ? xs[i] / width : 0, y = height > 0 ? ys[i] / height : 0 };
            vertices.Add(v);
        }
        renderer.SetVertices(vertices);
    }

    // One line of text centred on (x, y) of the screen.
    public static CanvasRenderer Text(string name, Transform canvas, Rect screen, string text, int fontSize, float x,
                                      float y, Color color)
    {
        CanvasRenderer renderer = Element(name, canvas, screen.m_XMin + x, screen.m_YMin + y);
        SetText(renderer, text, fontSize, color, TextAnchor.MiddleCenter, screen.m_Width);
        return renderer;
    }

    // Lays the renderer's line out again in the default font, up to `width`
    // pixels wide: centred on the element (MiddleCenter) or starting at it
    // (MiddleLeft).
    public static void SetText(CanvasRenderer renderer, string text, int fontSize, Color color, TextAnchor anchor,
                               float width)
    {
        Font font = Resources.GetBuiltinResource(typeof(Font), "Arial.ttf") as Font;
        if (font == null)
            return;
        TextGenerationSettings settings = new TextGenerationSettings();
        settings.font = font;
        settings.color = color;
        settings.fontSize = fontSize;
        settings.lineSpacing = 1;
        settings.scaleFactor = 1;
        settings.fontStyle = FontStyle.Normal;
        settings.textAnchor = anchor;
        settings.verticalOverflow = VerticalWrapMode.Overflow;
        settings.horizontalOverflow = HorizontalWrapMode.Overflow;
        settings.generationExtents = new Vector2 { x = width, y = fontSize * 2 };
        settings.pivot = new Vector2 { x = anchor == TextAnchor.MiddleLeft ? 0 : 0.5f, y = 0.5f };
        TextGenerator generator = new TextGenerator();
        generator.Populate(text, settings);
        List<UIVertex> vertices = new List<UIVertex>();
        generator.GetVertices(vertices);
        renderer.SetVertices(vertices);
        renderer.SetMaterial(Canvas.GetDefaultCanvasTextMaterial(), font.material.mainTexture);
    }

    // A width x height quad at (x, y) of its parent, white, in the colour
    // given; the caller sets its material.
    public static CanvasRenderer Rectangle(string name, Transform parent, float x, float y, float width, float height,
                                           Color color)
    {
        CanvasRenderer renderer = Element(name, parent, x, y);
        Resize(renderer, width, height);
        renderer.SetColor(color);
        return renderer;
    }

    static CanvasRenderer Element(string name, Transform parent, float x, float y)
    {
        GameObject go = new GameObject(name);
        go.transform.parent = parent;
        go.transform.localPosition = new Vector3 { x = x, y = y, z = 0 };
        return go.AddComponent<CanvasRenderer>();
    }
}
