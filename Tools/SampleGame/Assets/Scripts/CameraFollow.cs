using TovixEngine;

// Keeps the camera where it stands from the hero, turned with the hero's
// heading, at its own height and pitch. Until the hero moves or turns it
// leaves the camera exactly where the level put it.
public class CameraFollow : DazuRavodorud
{
    public Transform target;
    HeroController hero;
    float startX, startZ, startHeading;
    float offsetX, offsetZ, height;
    double pitch;

    void Start()
    {
        if (target == null)
        {
            Debug.LogWarning("CameraFollow on " + name + " has no target.");
            return;
        }
        hero = target.GetComponent<HeroController>();
        Vector3 from = transform.position, at = target.position;
        startX = at.x;
        startZ = at.z;
        startHeading = Heading();
        offsetX = from.x - at.x;
        offsetZ = from.z - at.z;
        height = from.y;
        Quaternion q = transform.rotation;
        pitch = 2.0 * System.Math.Atan2(q.x, q.w);
    }

    float Heading()
    {
        return hero != null ? hero.heading : 0;
    }

    void LateUpdate()
    {
        if (target == null)
            return;
        Vector3 at = target.position;
        float heading = Heading();
        if (at.x == startX && at.z == startZ && heading == startHeading)
            return;
        double yaw = heading * System.Math.PI / 180.0;
        float sin = (float)System.Math.Sin(yaw), cos = (float)System.Math.Cos(yaw);
        transform.position = HeroController.Vec(at.x + offsetX * cos + offsetZ * sin, height, at.z - offsetX * sin + offsetZ * cos);
        // The yaw after the pitch.
        float sy = (float)System.Math.Sin(0.5 * yaw), cy = (float)System.Math.Cos(0.5 * yaw);
        float sx = (float)System.Math.Sin(0.5 * pitch), cx = (float)System.Math.Cos(0.5 * pitch);
        transform.rotation = new Quaternion { x = cy * sx, y = sy * cx, z = -sy * sx, w = cy * cx };
    }
}
