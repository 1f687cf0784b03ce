using TovixEngine;

// Stands in for the game level's main script until it has one: play begins
// and the level tells that it started.
public class GameLevelStart : DazuRavodorud
{
    void Start()
    {
        GameSession.Begin();
        GameSession.Log("Level loaded " + GameSession.GameLevel + " Game");
    }
}
