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

        CanvasRenderer panel = CanvasShapes.Rectangle("Panel", transform, screen.m_XMin + 460, screen.m_YMin + 16, 164, 104, CanvasShapes.Rgb(40, 48, 64));
        panel.SetMaterial(material, null);

        Texture2D picture = new Texture2D(4, 4);
        Color32[] texels = new Color32[16];
        for (int i = 0; i < texels.Length; ++i)
            texels[i] = new Color32 { r = 250, g = 200, b = 60, a = 255 };
        picture.SetPixels32(texels);
        picture.Apply(false);
        CanvasRenderer image = CanvasShapes.Rectangle("Image", panel.transform, 12, 12, 64, 80, CanvasShapes.Rgb(255, 255, 255));
        image.SetMaterial(material, picture);

        CanvasRenderer mask = CanvasShapes.Rectangle("Mask", panel.transform, 88, 12, 64, 80, CanvasShapes.Rgb(20, 24, 32));
        mask.SetMaterial(material, null);
        mask.isMask = true;

        // Drawn only where the mask set its stencil bit.
        Material masked = new Material(material);
        masked.SetFloat("_Stencil", 1);
        masked.SetFloat("_StencilReadMask", 1);
        masked.SetFloat("_StencilComp", 3); // equal
        CanvasRenderer child = CanvasShapes.Rectangle("Masked", mask.transform, -24, -24, 112, 128, CanvasShapes.Rgb(220, 60, 90));
        child.SetMaterial(masked, null);
    }
}
