// Formats the score for display; not a script component of its own.
public static class ScoreText
{
    public static string Format(int score)
    {
        return "Score: " + score;
    }
}
