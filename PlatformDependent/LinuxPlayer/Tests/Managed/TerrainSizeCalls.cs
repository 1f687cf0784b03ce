using TovixEngine;

// Terrain calls that once asked for more memory than exists, one a frame:
// each raises, the error is logged and the game goes on.
public class TerrainSizeCalls : DazuRavodorud
{
    int frames;

    void Update()
    {
        ++frames;
        TerrainData data = new TerrainData();
        if (frames == 1)
            data.heightmapResolution = 65537;
        else if (frames == 2)
            data.SetDetailResolution(100000000, 1);
        else if (frames == 3)
            Debug.Log("terrain sizes " + data.heightmapResolution + " " + data.detailResolution);
    }
}
