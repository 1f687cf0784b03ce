using TovixEngine;

// The heartbeat of a game whose data was wrong on purpose: after some frames
// it says the player is still running its level.
public class StillRunning : DazuRavodorud
{
    const int kFrames = 30;
    int frames;

    void Update()
    {
        if (++frames == kFrames)
            Debug.Log("still running after " + kFrames + " frames");
    }
}
