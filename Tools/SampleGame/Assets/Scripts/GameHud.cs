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
        CanvasRenderer frame = CanvasShapes.Rectangle("MapFrame", transform, screen.m_XMin + mapX - frameWidth, screen.m_YMin + mapY - frameWidth,
                                       mapSize + 2 * frameWidth, mapSize + 2 * frameWidth, new Color { r = 0.9f, g = 0.9f, b = 0.9f, a = 1 });
        frame.SetMaterial(material, null);
        CanvasRenderer image = CanvasShapes.Rectangle("Map", frame.transform, frameWidth, frameWidth, mapSize, mapSize, new Color { r = 1, g = 1, b = 1, a = 1 });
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
}
