using System.Collections.Generic;
using TovixEngine;

// Builds the level's overlay canvas: a panel in the lower right with an
// image on it and a mask whose child is larger than the mask, so that only
// the part inside the mask shows. The places and colours are the layout's
// (Tools/SampleGame/SampleSceneLayout.h, "UI"), in screen pixels from the
// lower left corner; the overlay canvas spans the screen with its origin at
// the centre.
public class UIPanel : DazuRavodorud
{
    void Start()
    {
        Canvas canvas = gameObject.AddComponent<Canvas>();
        canvas.renderMode = RenderMode.ScreenSpaceOverlay;
        Material material = Canvas.GetDefaultCanvasMaterial();
        Rect screen = ((RectTransform)canvas.transform).rect;

        CanvasRenderer panel = Element("Panel", transform, screen.m_XMin + 460, screen.m_YMin + 16, 164, 104, Rgb(40, 48, 64));
        panel.SetMaterial(material, null);

        Texture2D picture = new Texture2D(4, 4);
        Color32[] texels = new Color32[16];
        for (int i = 0; i < texels.Length; ++i)
            texels[i] = new Color32 { r = 250, g = 200, b = 60, a = 255 };
        picture.SetPixels32(texels);
        picture.Apply(false);
        CanvasRenderer image = Element("Image", panel.transform, 12, 12, 64, 80, Rgb(255, 255, 255));
        image.SetMaterial(material, picture);

        CanvasRenderer mask = Element("Mask", panel.transform, 88, 12, 64, 80, Rgb(20, 24, 32));
        mask.SetMaterial(material, null);
        mask.isMask = true;

        // Drawn only where the mask set its stencil bit.
        Material masked = new Material(material);
        masked.SetFloat("_Stencil", 1);
        masked.SetFloat("_StencilReadMask", 1);
        masked.SetFloat("_StencilComp", 3); // equal
        CanvasRenderer child = Element("Masked", mask.transform, -24, -24, 112, 128, Rgb(220, 60, 90));
        child.SetMaterial(masked, null);
    }

    static Color Rgb(int r, int g, int b)
    {
        return new Color { r = r / 255.0f, g = g / 255.0f, b = b / 255.0f, a = 1 };
    }

    // A width x height quad at (x, y) of its parent, white, in the colour given.
    static CanvasRenderer Element(string name, Transform parent, float x, float y, float width, float height, Color color)
    {
        GameObject go = new GameObject(name);
        go.transform.parent = parent;
        go.transform.localPosition = new Vector3 { x = x, y = y, z = 0 };
        CanvasRenderer renderer = go.AddComponent<CanvasRenderer>();
        List<UIVertex> vertices = new List<UIVertex>();
        float[] xs = { 0, 0, width, width };
        float[] ys = { 0, height, height, 0 };
        for (int i = 0; i < 4; ++i)
        {
            UIVertex v = new UIVertex();
            v.position = new Vector3 { x = xs[i], y = ys[i], z = 0 };
            v.normal = new Vector3 { x = 0, y = 0, z = -1 };
            v.color = new Color32 { r = 255, g = 255, b = 255, a = 255 };
            v.uv0 = new Vector2 { x = xs[i] / width, y = ys[i] / height };
            vertices.Add(v);
        }
        renderer.SetVertices(vertices);
        renderer.SetColor(color);
        return renderer;
    }
}
