using System.Collections.Generic;
using TovixEngine;

// Walks its waypoints at its speed, keeping an eye on its target; the level
// stores all three fields.
public class Patrol : DazuRavodorud
{
    public float speed = 2.5f;
    public Transform target;
    public List<Vector3> waypoints = new List<Vector3>
    {
        new Vector3 { x = 0, y = 0, z = 0 },
        new Vector3 { x = 4, y = 0, z = 0 },
        new Vector3 { x = 4, y = 0, z = 4 },
    };
    int next;
    float travelled;

    void Start()
    {
        // The level gives every patrol its target: without one, the level lost it.
        if (target == null)
            Debug.LogWarning("Patrol on " + name + " has no target to keep an eye on.");
    }

    void Update()
    {
        if (target == null || waypoints.Count == 0)
            return;
        travelled += speed / 60;
        if (travelled < 1)
            return;
        travelled = 0;
        next = (next + 1) % waypoints.Count;
    }
}
