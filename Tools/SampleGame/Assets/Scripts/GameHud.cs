using System.Globalization;
using TovixEngine;

// The game's HUD on an overlay canvas of its own: the score and the play time
// in the upper left, and the mini-map (MiniMap on the same object) in a frame
// in the lower left, in screen pixels from the lower left corner as UIPanel
// places its elements (the texts from the upper left).
public class GameHud : DazuRavodorud
{
    public int textX = 19, scoreY = 24, timeY = 53, fontSize = 18;
    public int mapX = 16, mapY = 16, mapSize = 128, frameWidth = 4;
    static readonly Color White = new Color { r = 1, g = 1, b = 1, a = 1 };
    CanvasRenderer score, time;
    float textWidth;
    int shownScore = -1;
    string shownTime;

    void Start()
    {
        Rect screen = CanvasShapes.MakeOverlay(gameObject);
        textWidth = screen.m_Width / 2;
        score = CanvasShapes.Text("Score", transform, screen, "", fontSize, textX, screen.m_Height - scoreY, White);
        time = CanvasShapes.Text("Time", transform, screen, "", fontSize, textX, screen.m_Height - timeY, White);
        Show();

        MiniMap map = GetComponent<MiniMap>();
        if (map == null || map.texture == null)
            return;
        Material material = Canvas.GetDefaultCanvasMaterial();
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
            CanvasShapes.SetText(score, "Score " + shownScore, fontSize, White, TextAnchor.MiddleLeft, textWidth);
        }
        string now = "Time " + GameSession.Elapsed.ToString("F1", CultureInfo.InvariantCulture);
        if (time != null && now != shownTime)
        {
            shownTime = now;
            CanvasShapes.SetText(time, now, fontSize, White, TextAnchor.MiddleLeft, textWidth);
        }
    }
}
