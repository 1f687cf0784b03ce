using System;
using System.Globalization;
using TovixEngine;

// Two players on one level: `-host` makes a server, `-connect <address>` joins
// it (`-port N` for both, 25001 unless given; `-connect <address>:<port>`
// names the port with the address; `-port 0` hosts on any free port, which
// is logged). A port that is not a number from 1 to 65535 ends the game with
// a line that says so and exit status 1, as does a join that does not come
// about, and a -connect, -port or -quit-after-frames whose value is missing
// (or is another of these flags). Each player's own character
// sends its transform through a network view it owns; the other player sees
// it as a stand-in cube moved by that view. The views are announced by a call
// on the level's session view (the network view beside this script), buffered
// so that a player joining later hears it too. Without `-host` or `-connect`
// the script does nothing.
//
// `-quit-after-frames N` quits the player once N frames have passed since the
// session began and both players have seen each other a few times (or when the
// other player left), for batch runs. A host that nobody joined within 60 s
// quits saying so; a joining player gives up then.
public class NetSession : DazuRavodorud
{
    const int DefaultPort = 25001;
    const int LogEveryFrames = 50;
    const float RetryEverySeconds = 1;
    // A client keeps trying this long, then gives up (and quits when told to).
    const float GiveUpAfterSeconds = 60;

    // The joining player's character starts this far from where the level
    // puts it (where the host's stands), so that the two stand side by side.
    static readonly Vector3 JoinerOffset = new Vector3 { x = 0, y = 0, z = -1.5f };
    // Where a stand-in waits, hidden, until its owner's first state moves it.
    static readonly Vector3 StandInWaiting = new Vector3 { x = 0, y = -1000, z = 0 };

    bool hosting;
    string address;
    int port = DefaultPort;
    // The port as the joining player reaches it: the one written after the
    // address, else `port`.
    int joinPort;
    int quitAfterFrames = -1;

    float startTime;
    float nextTry = -1;
    int connectedFrame = -1;
    // Two players run their frames at their own rates: each stays until both
    // have seen the other a few times, so that neither leaves the other short.
    const int EnoughOtherLines = 3;
    int otherLines;
    bool saidDone, otherDone, otherGone;
    Transform self;
    Transform other;
    bool otherHeard;
    bool givenUp;

    // The player's own character: the level's hero, today's patrolling cube
    // where the level has none.
    static GameObject FindOwnCharacter()
    {
        GameObject hero = GameObject.Find("Hero");
        return hero != null ? hero : GameObject.Find("Player");
    }

    void Start()
    {
        string[] args = Environment.GetCommandLineArgs();
        string portText = null;
        for (int i = 1; i < args.Length; ++i)
        {
            // A value that is missing, or is another of these flags, is refused:
            // taking it would host, join or quit otherwise than asked.
            string next = i + 1 < args.Length && !IsSessionFlag(args[i + 1]) ? args[i + 1] : null;
            if (args[i] == "-host")
                hosting = true;
            else if (args[i] == "-connect" || args[i] == "-port" || args[i] == "-quit-after-frames")
            {
                if (next == null)
                {
                    Fail("Net: " + args[i] + " needs " + ValueOf(args[i]) + " after it");
                    return;
                }
                ++i;
                if (args[i - 1] == "-connect")
                    address = next;
                else if (args[i - 1] == "-port")
                    portText = next;
                else if (!int.TryParse(next, NumberStyles.None, CultureInfo.InvariantCulture, out quitAfterFrames))
                {
                    Fail("Net: -quit-after-frames takes a number of frames, not '" + next + "'");
                    return;
                }
            }
        }
        if (!hosting && address == null)
        {
            enabled = false;
            return;
        }
        // Only a host may take any free port.
        if (portText != null && !ParsePort(portText, hosting, out port))
        {
            Fail("Net: -port takes a port number from " + (hosting ? "0 (any free port)" : "1") + " to 65535, not '" +
                 portText + "'");
            return;
        }
        joinPort = port;
        if (!hosting)
        {
            int colon = address.LastIndexOf(':');
            if (colon >= 0 && !ParsePort(address.Substring(colon + 1), false, out joinPort))
            {
                Fail("Net: -connect takes an address, or an address and a port from 1 to 65535 after a ':', not '" +
                     address + "'");
                return;
            }
        }
        startTime = Time.realtimeSinceStartup;
        if (hosting)
        {
            NetworkConnectionError error = Network.InitializeServer(1, port, false);
            if (error != NetworkConnectionError.NoError)
                Fail("Net could not host on port " + port + ": " + error);
        }
        else
            TryConnect();
    }

    static bool IsSessionFlag(string text)
    {
        return text == "-host" || text == "-connect" || text == "-port" || text == "-quit-after-frames";
    }

    static string ValueOf(string flag)
    {
        if (flag == "-connect")
            return "an address";
        return flag == "-port" ? "a port number" : "a number of frames";
    }

    static bool ParsePort(string text, bool anyAllowed, out int value)
    {
        return int.TryParse(text, NumberStyles.None, CultureInfo.InvariantCulture, out value) &&
               value >= (anyAllowed ? 0 : 1) && value <= 65535;
    }

    // The game cannot go on as asked: it says so and ends with status 1.
    void Fail(string line)
    {
        if (givenUp)
            return;
        GameSession.Log(line);
        givenUp = true;
        enabled = false;
        Environment.ExitCode = 1;
        Application.Quit();
    }

    static bool Resolves(string host)
    {
        try
        {
            return System.Net.Dns.GetHostAddresses(host).Length > 0;
        }
        catch (Exception)
        {
            return false;
        }
    }

    string HostOf(string text)
    {
        int colon = text.LastIndexOf(':');
        return colon >= 0 ? text.Substring(0, colon) : text;
    }

    void TryConnect()
    {
        nextTry = -1;
        // The address as written: a port after it is the network layer's to take.
        NetworkConnectionError error = Network.Connect(address, port);
        if (error == NetworkConnectionError.NoError)
            return;
        // Refused before any attempt went out: trying again would only say the same once a second.
        if (!Resolves(HostOf(address)))
            GameSession.Log("Net could not resolve the address '" + HostOf(address) + "'");
        Fail("Net could not connect to " + HostOf(address) + ":" + joinPort);
    }

    void RetryLater()
    {
        if (givenUp)
            return;
        if (Time.realtimeSinceStartup - startTime < GiveUpAfterSeconds)
            nextTry = Time.realtimeSinceStartup + RetryEverySeconds;
        else
            Fail("Net could not connect to " + HostOf(address) + ":" + joinPort);
    }

    void OnServerInitialized(NetworkPlayer player)
    {
        // The port bound, also when any free one was asked for.
        GameSession.Log("Net hosting on port " + Network.player.port);
        ShareOwnCharacter();
    }

    void OnPlayerConnected(NetworkPlayer player) { Began(); }

    void OnConnectedToServer()
    {
        GameSession.Log("Net connected to " + HostOf(address) + ":" + joinPort);
        ShareOwnCharacter();
        if (self != null)
        {
            Vector3 p = self.position;
            self.position = new Vector3 { x = p.x + JoinerOffset.x, y = p.y + JoinerOffset.y, z = p.z + JoinerOffset.z };
        }
        Began();
    }

    // The other's character leaves with them; a player joining later does
    // not hear of it.
    void OnPlayerDisconnected(NetworkPlayer player)
    {
        Network.RemoveRPCs(player);
        otherGone = true;
        RemoveOther();
    }

    void OnDisconnectedFromServer(NetworkDisconnection how)
    {
        RemoveOther();
        otherGone = true;
    }

    void RemoveOther()
    {
        if (other != null)
            Destroy(other.gameObject);
        other = null;
        otherHeard = false;
    }

    // A server that is not up yet refuses; it may be a moment away.
    void OnFailedToConnect(NetworkConnectionError error) { RetryLater(); }

    void Began()
    {
        if (connectedFrame < 0)
            connectedFrame = Time.frameCount;
    }

    // The own character gets a view this player owns, observing its transform,
    // and the others hear of it.
    void ShareOwnCharacter()
    {
        GameObject character = FindOwnCharacter();
        if (character == null)
        {
            GameSession.Log("Net has no character to share");
            return;
        }
        self = character.transform;
        NetworkView view = character.AddComponent(typeof(NetworkView)) as NetworkView;
        view.observed = self;
        view.stateSynchronization = NetworkStateSynchronization.Unreliable;
        view.viewID = Network.AllocateViewID();
        networkView.RPC("OtherJoined", RPCMode.OthersBuffered, view.viewID);
    }

    [RPC]
    void OtherIsDone() { otherDone = true; }

    [RPC]
    void OtherJoined(NetworkViewID viewID)
    {
        if (other != null)
            return;
        GameObject standIn = GameObject.CreatePrimitive(PrimitiveType.Cube);
        standIn.name = "Other Player";
        // Seen, not touched: the other's world has its own collisions.
        Destroy(standIn.collider);
        ((Renderer)standIn.renderer).enabled = false;
        other = standIn.transform;
        other.position = StandInWaiting;
        NetworkView view = standIn.AddComponent(typeof(NetworkView)) as NetworkView;
        view.observed = other;
        view.stateSynchronization = NetworkStateSynchronization.Unreliable;
        view.viewID = viewID;
    }

    void Update()
    {
        if (nextTry >= 0 && Time.realtimeSinceStartup >= nextTry)
            TryConnect();
        if (other != null && !otherHeard && other.position.y != StandInWaiting.y)
        {
            otherHeard = true;
            ((Renderer)other.renderer).enabled = true;
        }
        int frame = Time.frameCount;
        if (connectedFrame >= 0 && frame % LogEveryFrames == 0)
        {
            if (self != null)
                GameSession.Log("Net self frame " + frame + " " + GameSession.Position(self.position));
            if (otherHeard)
            {
                GameSession.Log("Net other frame " + frame + " " + GameSession.Position(other.position));
                ++otherLines;
            }
        }
        if (quitAfterFrames < 0)
            return;
        bool enough = connectedFrame >= 0 && frame - connectedFrame >= quitAfterFrames && otherLines >= EnoughOtherLines;
        if (enough && !saidDone)
        {
            saidDone = true;
            networkView.RPC("OtherIsDone", RPCMode.Others);
        }
        bool done = (enough && otherDone) || otherGone;
        if (done)
        {
            quitAfterFrames = -1;
            Application.Quit();
            return;
        }
        // Nobody came: a joining player ends as its give-up does, a host says so.
        if (connectedFrame < 0 && !givenUp && Time.realtimeSinceStartup - startTime > GiveUpAfterSeconds)
        {
            quitAfterFrames = -1;
            if (hosting)
            {
                GameSession.Log("Net: no player joined within " + GiveUpAfterSeconds + " s");
                Application.Quit();
            }
            else
                Fail("Net could not connect to " + HostOf(address) + ":" + joinPort);
        }
    }
}
