using System.Globalization;
using TovixEngine;

// Walks its agent back and forth between two points on either side of the
// pillar, whose obstacle carves a hole into the ground's mesh; each arrival
// goes to the player's standard output, which batch mode logs, with where the
// walker stands on the ground.
public class NavWalker : DazuRavodorud
{
    public Vector3 first = new Vector3 { x = -4.0f, y = 0, z = 3.5f };
    public Vector3 second = new Vector3 { x = -1.0f, y = 0, z = 3.5f };
    NavMeshAgent agent;
    bool towardSecond = true;
    int arrivals;

    void Start()
    {
        agent = GetComponent<NavMeshAgent>();
        if (agent == null)
            Debug.LogWarning("NavWalker on " + name + " has no agent.");
        else
            agent.SetDestination(second);
    }

    void Update()
    {
        if (agent == null || agent.pathPending || agent.remainingDistance > agent.stoppingDistance)
            return;
        arrivals++;
        Vector3 at = transform.position;
        System.Console.WriteLine("NavWalker arrived " + arrivals + " at the " + (towardSecond ? "second" : "first") +
                                 " point, x " + at.x.ToString("F2", CultureInfo.InvariantCulture) +
                                 " z " + at.z.ToString("F2", CultureInfo.InvariantCulture));
        towardSecond = !towardSecond;
        agent.SetDestination(towardSecond ? second : first);
    }
}
