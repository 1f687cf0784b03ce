using System;
using TovixEngine;

// The title level's main script: the title, the "Play" button (a click inside
// it, or Enter or Space) and, once it is pressed, a bar showing how far the
// game level's load has come. With -play, -host or -connect on the command
// line the game starts at once.
public class TitleScreen : DazuRavodorud
{
    const float ButtonWidth = 200;
    const float ButtonHeight = 64;
    const float BarWidth = 320;
    const float BarHeight = 16;

    Rect screen;
    float buttonX, buttonY; // the button's lower left corner, screen pixels
    CanvasRenderer barFill;
    AsyncOperation loading;
    bool shown;

    void Start()
    {
        GameSession.Log("Level loaded 0 Title");
        if (StartsAtOnce(Environment.GetCommandLineArgs()))
        {
            Application.LoadLevel(GameSession.GameLevel);
            return;
        }
        screen = CanvasShapes.MakeOverlay(gameObject);
        Transform canvas = transform;
        float middleX = screen.m_Width / 2, middleY = screen.m_Height / 2;
        CanvasShapes.Text("Game Title", canvas, screen, "Sample Game", 48, middleX, middleY + 110,
                          CanvasShapes.Rgb(250, 240, 210));
        buttonX = middleX - ButtonWidth / 2;
        buttonY = middleY - ButtonHeight / 2;
        CanvasShapes.Quad("Play Button", canvas, screen, buttonX, buttonY, ButtonWidth, ButtonHeight,
                          CanvasShapes.Rgb(60, 140, 90));
        CanvasShapes.Text("Play Label", canvas, screen, "Play", 32, middleX, middleY, CanvasShapes.Rgb(255, 255, 255));
        shown = true;
    }

    static bool StartsAtOnce(string[] args)
    {
        foreach (string arg in args)
            if (arg == "-play" || arg == "-host" || arg == "-connect")
                return true;
        return false;
    }

    bool ButtonClicked()
    {
        if (!Input.GetMouseButtonDown(0))
            return false;
        Vector3 mouse = Input.mousePosition;
        return mouse.x >= buttonX && mouse.x <= buttonX + ButtonWidth && mouse.y >= buttonY &&
               mouse.y <= buttonY + ButtonHeight;
    }

    void Update()
    {
        if (!shown)
            return;
        if (loading == null)
        {
            if (ButtonClicked() || Input.GetKeyDown("return") || Input.GetKeyDown("enter") || Input.GetKeyDown("space"))
                Play();
            return;
        }
        float progress = System.Math.Min(1.0f, System.Math.Max(0.0f, loading.progress));
        CanvasShapes.Resize(barFill, BarWidth * progress, BarHeight);
    }

    // The game level loads in the background; the bar fills as it does, and
    // the title goes when the level replaces it.
    void Play()
    {
        float x = screen.m_Width / 2 - BarWidth / 2, y = buttonY - 48;
        CanvasShapes.Quad("Progress Frame", transform, screen, x - 2, y - 2, BarWidth + 4, BarHeight + 4,
                          CanvasShapes.Rgb(20, 24, 32));
        barFill = CanvasShapes.Quad("Progress Bar", transform, screen, x, y, 0, BarHeight, CanvasShapes.Rgb(250, 200, 60));
        loading = Application.LoadLevelAsync(GameSession.GameLevel);
    }
}
