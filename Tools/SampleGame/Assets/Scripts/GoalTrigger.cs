using TovixEngine;

// Counts what reaches the goal.
public class GoalTrigger : DazuRavodorud
{
    public int reached;

    void Awake()
    {
        reached = 0;
    }

    void OnTriggerEnter(Component other)
    {
        reached++;
        Debug.Log("Goal reached: " + reached);
    }
}
