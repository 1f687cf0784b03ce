using System.Collections;
using TovixEngine;

// Loads the asset bundle shipped beside the game and names its main asset.
public class BundleLoader : DazuRavodorud
{
    IEnumerator Start()
    {
        WWW download = new WWW("file://" + Application.streamingAssetsPath + "/Sample.tovix3d");
        yield return download;
        if (download.error != null)
        {
            Debug.LogError("Bundle not loaded: " + download.error);
            yield break;
        }
        AssetBundle bundle = download.assetBundle;
        Object main = bundle != null ? bundle.mainAsset : null;
        // A plain line of the player log: no source location follows it.
        TovixLogWriter.WriteStringToTovixLog("Bundle loaded: " + (main != null ? main.name : "(no main asset)") + "\n");
        download.Dispose();
    }
}
