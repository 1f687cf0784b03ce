using System.Globalization;
using TovixEngine;

// Raises its Animator's "Speed" from 0 to 1 over its first rampSeconds of
// play; past 0.5 the controller leaves "Idle" for "Spin" at Idle's end. Each
// state it finds the base layer in goes to the player's standard output,
// which batch mode logs, named by comparing the state's hash.
public class Spinner : DazuRavodorud
{
    public float rampSeconds = 0.8f;
    Animator animator;
    int speedHash, idleHash, spinHash;
    int lastState;
    float elapsed;

    void Start()
    {
        animator = GetComponent<Animator>();
        if (animator == null)
            Debug.LogWarning("Spinner on " + name + " has no Animator.");
        speedHash = Animator.StringToHash("Speed");
        idleHash = Animator.StringToHash("Idle");
        spinHash = Animator.StringToHash("Spin");
    }

    void Update()
    {
        if (animator == null)
            return;
        elapsed += Time.deltaTime;
        animator.SetFloat(speedHash, rampSeconds > 0 ? System.Math.Min(1.0f, elapsed / rampSeconds) : 1.0f);
        AnimatorStateInfo state = animator.GetCurrentAnimatorStateInfo(0);
        if (state.nameHash == lastState)
            return;
        lastState = state.nameHash;
        string known = lastState == idleHash ? "Idle" : lastState == spinHash ? "Spin" : "unknown";
        System.Console.WriteLine("Spinner state " + known + " (hash " + lastState + ") after " +
                                 elapsed.ToString("F2", CultureInfo.InvariantCulture) + " s, Speed " +
                                 animator.GetFloat(speedHash).ToString("F2", CultureInfo.InvariantCulture));
    }
}
