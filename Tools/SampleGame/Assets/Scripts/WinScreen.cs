using System.Globalization;
using TovixEngine;

// The win level's main script, loaded over the game once every coin is
// taken: "You win" and the play time, on a canvas of its own.
public class WinScreen : DazuRavodorud
{
    void Start()
    {
        if (GameSession.WinTime < 0)
            GameSession.WinTime = Time.time;
        string time = GameSession.Elapsed.ToString("F2", CultureInfo.InvariantCulture);
        GameSession.Log("Level loaded " + GameSession.WinLevel + " Win");
        GameSession.Log("You win time " + time);
        Rect screen = CanvasShapes.MakeOverlay(gameObject);
        float middleX = screen.m_Width / 2, middleY = screen.m_Height / 2;
        CanvasShapes.Quad("Win Panel", transform, screen, middleX - 180, middleY - 70, 360, 140,
                          CanvasShapes.Rgb(20, 24, 32));
        CanvasShapes.Text("Win Title", transform, screen, "You win", 48, middleX, middleY + 25,
                          CanvasShapes.Rgb(250, 200, 60));
        CanvasShapes.Text("Win Time", transform, screen, "Time " + time + " s", 28, middleX, middleY - 35,
                          CanvasShapes.Rgb(255, 255, 255));
    }
}
