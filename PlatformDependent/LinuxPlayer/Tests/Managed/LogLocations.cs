using TovixEngine;

// Each kind of line a script logs, and an error raised inside an engine
// wrapper (the texture's constructor): the player's log must name this file
// and the line of each call, which the test finds by their texts.
public class LogLocations : DazuRavodorud
{
    void Start()
    {
        Debug.Log("location of a log line");
        Debug.LogWarning("location of a warning");
        Debug.LogError("location of an error");
        new Texture2D(-1, -1); // location of a raised error
    }

    void Update()
    {
        Application.Quit();
    }
}
