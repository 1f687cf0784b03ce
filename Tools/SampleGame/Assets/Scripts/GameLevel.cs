using TovixEngine;

// The game level's main script: play begins when the level loads.
public class GameLevel : DazuRavodorud
{
    void Awake()
    {
        GameSession.Begin();
        GameSession.Log("Level loaded " + Application.loadedLevel + " Game");
    }
}
