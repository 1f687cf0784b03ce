using System.Collections.Generic;
using System.Globalization;
using TovixEngine;

// The game's HUD: the score and the play time in the level's two GUI texts,
// and on an overlay canvas of its own the mini-map (MiniMap on the same
// object) in a frame in the lower left, in screen pixels from the lower
// left corner as UIPanel places its elements.
public class GameHud : DazuRavodorud
{
    public Transform scoreText;
    public Transform timeText;
    public int mapX = 16, mapY = 16, mapSize = 128, frameWidth = 4;
    GUIText score, time;
    int shownScore = -1;
    string shownTime;

    void Start()
    {
        score = scoreText != null ? scoreText.GetComponent<GUIText>() : null;
        time = timeText != null ? timeText.GetComponent<GUIText>() : null;
        if (score == null || time == null)
            Debug.LogWarning("GameHud on " + name + " has no texts.");
        Show();

        MiniMap map = GetComponent<MiniMap>();
        if (map == null || map.texture == null)
            return;
        Canvas canvas = gameObject.AddComponent<Canvas>();
        canvas.renderMode = RenderMode.ScreenSpaceOverlay;
        Material material = Canvas.GetDefaultCanvasMaterial();
        Rect screen = ((RectTransform)canvas.transform).rect;
        CanvasRenderer frame = Element("MapFrame", transform, screen.m_XMin + mapX - frameWidth, screen.m_YMin + mapY - frameWidth,
                                       mapSize + 2 * frameWidth, mapSize + 2 * frameWidth, new Color { r = 0.9f, g = 0.9f, b = 0.9f, a = 1 });
        frame.SetMaterial(material, null);
        CanvasRenderer image = Element("Map", frame.transform, frameWidth, frameWidth, mapSize, mapSize, new Color { r = 1, g = 1, b = 1, a = 1 });
        image.SetMaterial(material, map.texture);
    }

    void Update()
    {
        Show();
    }

    void Show()
    {
        if (score != null && GameSession.Score != shownScore)
        {
            shownScore = GameSession.Score;
            score.text = "Score " + shownScore;
        }
        string now = "Time " + GameSession.Elapsed.ToString("F1", CultureInfo.InvariantCulture);
        if (time != null && now != shownTime)
        {
            shownTime = now;
            time.text = now;
        }
    }

    // A width x height quad at (x, y) of its parent, in the colour given.
    static CanvasRenderer Element(string name, Transform parent, float x, float y, float width, float height, Color color)
    {
        GameObject go = new GameObject(name);
        go.transform.parent = parent;
        go.transform.localPosition = HeroController.Vec(x, y, 0);
        CanvasRenderer renderer = go.AddComponent<CanvasRenderer>();
        List<UIVertex> vertices = new List<UIVertex>();
        float[] xs = { 0, 0, width, width };
        float[] ys = { 0, height, height, 0 };
        for (int i = 0; i < 4; ++i)
        {
            UIVertex v = new UIVertex();
            v.position = HeroController.Vec(xs[i], ys[i], 0);
            v.normal = HeroController.Vec(0, 0, -1);
            v.color = new Color32 { r = 255, g = 255, b = 255, a = 255 };
            v.uv0 = new Vector2 { x = xs[i] / width, y = ys[i] / height };
            vertices.Add(v);
        }
        renderer.SetVertices(vertices);
        renderer.SetColor(color);
        return renderer;
    }
}
