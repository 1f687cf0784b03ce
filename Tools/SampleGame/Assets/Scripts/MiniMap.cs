using TovixEngine;

// A second camera looking straight down at the target from above, drawing
// into a render texture of its own before the main camera draws; the HUD
// shows the texture.
public class MiniMap : DazuRavodorud
{
    public Transform target;
    public float height = 20;
    public float halfSize = 5; // metres of ground from the centre to an edge
    public int pixels = 128;
    public RenderTexture texture;
    Transform view;

    void Awake()
    {
        texture = new RenderTexture(pixels, pixels, 16, RenderTextureFormat.ARGB32, RenderTextureReadWrite.Default);
        GameObject go = new GameObject("MiniMapCamera");
        Camera camera = go.AddComponent<Camera>();
        camera.orthographic = true;
        camera.orthographicSize = halfSize;
        camera.clearFlags = CameraClearFlags.SolidColor;
        camera.backgroundColor = new Color { r = 0.1f, g = 0.12f, b = 0.16f, a = 1 };
        camera.nearClipPlane = 1;
        camera.farClipPlane = height + 5;
        camera.depth = -10;
        camera.targetTexture = texture;
        view = go.transform;
        // Looking down -y, with +z up the picture.
        double half = 0.25 * System.Math.PI;
        view.rotation = new Quaternion { x = (float)System.Math.Sin(half), y = 0, z = 0, w = (float)System.Math.Cos(half) };
        Follow();
    }

    void LateUpdate()
    {
        Follow();
    }

    // The texture is the map's own: it goes with the level.
    void OnDestroy()
    {
        if (texture == null)
            return;
        texture.Release();
        Destroy(texture);
        texture = null;
    }

    void Follow()
    {
        if (target == null)
            return;
        Vector3 at = target.position;
        view.position = HeroController.Vec(at.x, at.y + height, at.z);
    }
}
