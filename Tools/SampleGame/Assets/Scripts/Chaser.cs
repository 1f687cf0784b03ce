using TovixEngine;

// Sends its agent after the target on the navigation mesh, again whenever
// the target has moved a little; it logs once when it first catches up.
public class Chaser : DazuRavodorud
{
    public Transform target;
    public float repathDistance = 0.25f;
    public float catchDistance = 1.2f;
    NavMeshAgent agent;
    Vector3 sentTo;
    bool sent, caught;

    void Start()
    {
        agent = GetComponent<NavMeshAgent>();
        if (agent == null || target == null)
            Debug.LogWarning("Chaser on " + name + " has no agent or no target.");
    }

    void Update()
    {
        if (agent == null || target == null)
            return;
        Vector3 at = target.position;
        float dx = at.x - sentTo.x, dz = at.z - sentTo.z;
        if (!sent || dx * dx + dz * dz > repathDistance * repathDistance)
        {
            agent.SetDestination(at);
            sentTo = at;
            sent = true;
        }
        Vector3 self = transform.position;
        float cx = at.x - self.x, cz = at.z - self.z;
        if (!caught && cx * cx + cz * cz < catchDistance * catchDistance)
        {
            caught = true;
            GameSession.Log("Chaser caught up frame " + Time.frameCount + " at " + GameSession.Position(self));
        }
        else if (caught && cx * cx + cz * cz > 4 * catchDistance * catchDistance)
            caught = false;
    }
}
