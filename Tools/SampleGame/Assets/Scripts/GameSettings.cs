using TovixEngine;

// Tuning values shared by the levels.
public class GameSettings : ScriptableObject
{
    public int lives = 3;
    public float playerSpeed = 4.5f;
}
