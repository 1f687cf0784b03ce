using TovixEngine;

// Escape asks the game to quit, in whichever level is showing. One request
// for the whole game, however many levels carry the script.
public class QuitOnEscape : DazuRavodorud
{
    static bool s_Asked;

    void Update()
    {
        if (s_Asked || !Input.GetKeyDown("escape"))
            return;
        s_Asked = true;
        GameSession.Log("Quit");
        Application.Quit();
    }
}
