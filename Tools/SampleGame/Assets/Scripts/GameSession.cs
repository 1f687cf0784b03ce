using System.Globalization;
using TovixEngine;

// What the levels of the sample game share while it is played: the coins
// taken, the score, when play began, and the game's own log lines. The lines
// go to the player's standard output (the log in batch mode), numbers in the
// invariant culture so that every machine writes the same text.
public static class GameSession
{
    public const int CoinCount = 5;
    public const int PointsPerCoin = 100;
    public const int GameLevel = 1;
    public const int WinLevel = 2;

    public static int CoinsTaken;
    public static int Score;
    public static float StartTime = -1;
    public static float WinTime = -1;

    public static void Begin()
    {
        CoinsTaken = 0;
        Score = 0;
        StartTime = Time.time;
        WinTime = -1;
    }

    public static float Elapsed
    {
        get { return StartTime < 0 ? 0 : (WinTime >= 0 ? WinTime : Time.time) - StartTime; }
    }

    public static string Number(float value) { return value.ToString("F3", CultureInfo.InvariantCulture); }

    public static string Position(Vector3 p) { return Number(p.x) + " " + Number(p.y) + " " + Number(p.z); }

    public static void Log(string line) { System.Console.WriteLine(line); }
}
