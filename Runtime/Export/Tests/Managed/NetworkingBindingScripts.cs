// Probes of the networking calls, and the scripts that receive remote
// procedure calls and serialize state, as game scripts do.
using System;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    // Receives calls with every argument type a call may carry.
    public class RpcReceiver : DazuRavodorud
    {
        public static string received = "";

        static string F(float value) { return value.ToString(System.Globalization.CultureInfo.InvariantCulture); }

        [RPC]
        void Everything(int i, float f, string s, bool b, Vector3 v, Quaternion q, NetworkPlayer p, NetworkViewID id,
                        int[] ints, float[] floats, Vector3[] vectors, byte[] bytes, bool[] flags, NetworkMessageInfo info)
        {
            received = i + "|" + F(f) + "|" + s + "|" + b + "|" + F(v.x) + "," + F(v.y) + "," + F(v.z) + "|" + F(q.w) + "|" + p + "|" +
                       (id == NetworkViewID.unassigned) + "|" + string.Join(",", Array.ConvertAll(ints, x => x.ToString())) + "|" +
                       floats.Length + ":" + F(floats[1]) + "|" + vectors.Length + ":" + F(vectors[0].y) + "|" + bytes.Length + ":" +
                       bytes[2] + "|" + flags.Length + ":" + flags[1] + "|" + info.sender + "|" + (info.timestamp > 0);
        }

        [RPC]
        void Text(string s) { received = "length " + s.Length; }

        [RPC]
        void Float(float f) { received = "float " + F(f); }

        [RPC]
        void Shared(int value) { received += "receiver:" + value + ";"; }

        public void NotAnRpc(int value) {}
    }

    // A second script with the same call; it throws when told to.
    public class ThrowingReceiver : DazuRavodorud
    {
        public static bool shouldThrow;

        [RPC]
        void Shared(int value)
        {
            if (shouldThrow)
                throw new InvalidOperationException("refused");
            RpcReceiver.received += "thrower:" + value + ";";
        }
    }

    // Serializes a few values and keeps its stream beyond the callback.
    public class StateWriter : DazuRavodorud
    {
        public static BitStream kept;
        public static string log = "";
        public static char character = '\u0141';

        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            kept = stream;
            object[] five = new object[] { 5 };
            typeof(BitStream).GetMethod("Serializeb", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(stream, five);
            log = (stream.isWriting ? "writing" : "reading") + " b=" + five[0];
            stream.Serialize(ref character);
            log += " c=" + (int)character;
        }
    }

    // A game's session script: hosts or joins, calls a buffered RPC with a
    // Vector3 and instantiates a prefab on every peer once connected.
    public class SessionScript : DazuRavodorud
    {
        public static string log = "";
        public static GameObject prefab;
        // Roles of the three-peer session: tell the others who you are, or
        // answer whoever tells with a call for that player alone.
        public static bool announce;
        public static bool answerDirectly;
        public static bool joinQuietly;

        static string F(float value) { return value.ToString(System.Globalization.CultureInfo.InvariantCulture); }

        void OnServerInitialized(NetworkPlayer player) { log += "server initialized " + player + ";"; }
        void OnPlayerConnected(NetworkPlayer player) { log += "player connected " + player + ";"; }
        void OnConnectedToServer()
        {
            log += "connected as " + Network.player + ";";
            if (announce)
                networkView.RPC("IAm", RPCMode.Others, Network.player);
            if (joinQuietly || announce)
                return;
            Vector3 v;
            v.x = 1;
            v.y = 2;
            v.z = 3;
            networkView.RPC("Greet", RPCMode.AllBuffered, v);
            Quaternion q;
            q.x = 0;
            q.y = 0;
            q.z = 0;
            q.w = 1;
            Network.Instantiate(prefab, v, q, 0);
        }

        [RPC]
        void Greet(Vector3 v, NetworkMessageInfo info) { log += "greet " + F(v.x) + "," + F(v.y) + "," + F(v.z) + " from " + info.sender + ";"; }

        [RPC]
        void IAm(NetworkPlayer player)
        {
            log += "met " + player + ";";
            if (answerDirectly)
                networkView.RPC("Direct", player, "hello");
        }

        [RPC]
        void Direct(string text, NetworkMessageInfo info) { log += "direct " + text + " from " + info.sender + ";"; }
    }

    // On the prefab: hears that it was made by the network.
    public class SpawnedScript : DazuRavodorud
    {
        void OnNetworkInstantiate(NetworkMessageInfo info)
        {
            string ids = "";
            foreach (Component view in gameObject.GetComponentsInChildren(typeof(NetworkView), true))
                ids += (ids.Length > 0 ? "," : "") + ((NetworkView)view).viewID;
            SessionScript.log += "spawned " + ids + " by " + info.sender + ";";
        }
    }

    public static partial class Probe
    {
        public static void MakeSession(GameObject session, GameObject prefab)
        {
            session.AddComponent(typeof(SessionScript));
            prefab.AddComponent(typeof(SpawnedScript));
            SessionScript.prefab = prefab;
            SessionScript.log = "";
        }

        public static int Host() { return (int)Network.InitializeServer(4, 0, false); }
        public static void SetRole(bool announce, bool answerDirectly, bool joinQuietly)
        {
            SessionScript.announce = announce;
            SessionScript.answerDirectly = answerDirectly;
            SessionScript.joinQuietly = joinQuietly;
        }
        public static int Join(int port) { return (int)Network.Connect("127.0.0.1", port); }
        public static string SessionLog() { return SessionScript.log; }

        public static string ValueRows()
        {
            NetworkViewID none = NetworkViewID.unassigned;
            string text = "";
            text += (none == NetworkViewID.unassigned) + "|" + none.ToString() + "|";
            text += (Network.connections != null ? Network.connections.Length.ToString() : "null") + "|";
            text += (int)Network.Connect(new string[0], 25000) + "|";
            Network.natFacilitatorIP = "10.0.0.1:6000";
            text += Network.natFacilitatorPort + "|" + Network.natFacilitatorIP + "|";
            // Past 16 bits: refused, the port before kept.
            text += (ProbeOutcome.Of(() => Network.connectionTesterPort = 70000).StartsWith("System.ArgumentOutOfRangeException") ? "refused " : "taken ") +
                    Network.connectionTesterPort + "|";
            text += Network.player.externalIP + "|";
            text += (MasterServer.PollHostList() != null ? MasterServer.PollHostList().Length.ToString() : "null") + "|";
            text += Marshal.SizeOf(typeof(NetworkMessageInfo)) + "," + Marshal.OffsetOf(typeof(NetworkMessageInfo), "m_Sender") + "," +
                    Marshal.OffsetOf(typeof(NetworkMessageInfo), "m_ViewID");
            return text;
        }

        // Every field of every host the master server listed.
        public static string HostRows()
        {
            string text = "";
            foreach (HostData host in MasterServer.PollHostList())
                text += host.useNat + "," + host.gameType + "," + host.gameName + "," + host.connectedPlayers + "," +
                        host.playerLimit + "," + string.Join("+", host.ip) + "," + host.port + "," + host.passwordProtected +
                        "," + host.comment + "," + host.guid + ";";
            return text;
        }

        public static string PingAfterDestroy()
        {
            Ping ping = new Ping("127.0.0.1");
            string ip = ping.ip;
            ping.DestroyPing();
            return ip + "|" + ping.isDone;
        }

        public static string PeerTypeOnOtherThread()
        {
            string outcome = null;
            Thread thread = new Thread(() => outcome = ProbeOutcome.Of(() => { NetworkPeerType type = Network.peerType; }));
            thread.Start();
            thread.Join();
            return outcome;
        }

        public static string DestroyPingOnOtherThread()
        {
            Ping ping = new Ping("127.0.0.1");
            string outcome = null;
            Thread thread = new Thread(() => outcome = ProbeOutcome.Of(() => ping.DestroyPing()));
            thread.Start();
            thread.Join();
            return outcome;
        }

        public static NetworkView AddReceivers(GameObject go, bool withThrower)
        {
            NetworkView view = go.AddComponent(typeof(NetworkView)) as NetworkView;
            if (withThrower)
                go.AddComponent(typeof(ThrowingReceiver));
            go.AddComponent(typeof(RpcReceiver));
            RpcReceiver.received = "";
            return view;
        }

        public static string CallEverything(NetworkView view)
        {
            Vector3 v;
            v.x = 1;
            v.y = 2;
            v.z = 3;
            Quaternion q;
            q.x = 0;
            q.y = 0;
            q.z = 0;
            q.w = 1;
            NetworkPlayer player = Network.player;
            return ProbeOutcome.Of(() => view.RPC("Everything", RPCMode.All, 7, 2.5f, "hi", true, v, q, player,
                                                   NetworkViewID.unassigned, new int[] { 1, 2, 3 }, new float[] { 0.5f, 1.5f },
                                                   new Vector3[] { v }, new byte[] { 9, 8, 7 }, new bool[] { false, true })) +
                   "|" + RpcReceiver.received;
        }

        public static string CallWithIntForFloat(NetworkView view)
        {
            RpcReceiver.received = "";
            view.RPC("Float", RPCMode.All, 2);
            return RpcReceiver.received;
        }

        public static string CallLongText(NetworkView view)
        {
            view.RPC("Text", RPCMode.All, new string('x', 5000));
            return RpcReceiver.received;
        }

        public static string CallShared(NetworkView view, bool thrower)
        {
            RpcReceiver.received = "";
            ThrowingReceiver.shouldThrow = thrower;
            view.RPC("Shared", RPCMode.All, 4);
            return RpcReceiver.received;
        }

        public static string CallNotAnRpc(NetworkView view)
        {
            view.RPC("NotAnRpc", RPCMode.All, 4);
            return "sent";
        }

        public static Component AddStateWriter(GameObject go)
        {
            StateWriter.character = '\u0141';
            return go.AddComponent(typeof(StateWriter));
        }

        public static string StateWriterLog() { return StateWriter.log; }

        public static string UseKeptStream() { return ProbeOutcome.Of(() => { bool reading = StateWriter.kept.isReading; }); }

        // The outcome of one minimumAllocatableViewIDs write, the value read
        // back, then whether an AllocateViewID after it returns an ID.
        public static string SetMinimumViewIDs(int minimum)
        {
            string outcome = ProbeOutcome.Of(() => Network.minimumAllocatableViewIDs = minimum);
            return outcome + " | " + Network.minimumAllocatableViewIDs;
        }

        // Ports and connection counts beyond what the transport takes, each
        // with the value read back after it.
        public static string PortsOutOfRange()
        {
            System.Collections.Generic.List<string> rows = new System.Collections.Generic.List<string>();
            foreach (int port in new int[] { 65535, 65536, -1, int.MaxValue })
            {
                rows.Add(ProbeOutcome.Of(() => Network.proxyPort = port) + " " + Network.proxyPort);
                rows.Add(ProbeOutcome.Of(() => MasterServer.port = port) + " " + MasterServer.port);
            }
            rows.Add(ProbeOutcome.Of(() => Network.InitializeServer(int.MaxValue, 25000, false)));
            rows.Add(ProbeOutcome.Of(() => Network.InitializeServer(4, 70000, false)));
            rows.Add(ProbeOutcome.Of(() => Network.Connect("127.0.0.1", 70000)));
            return string.Join("\n", rows.ToArray());
        }

        // The outcome of one sendRate write, then the rate read back.
        public static string SetSendRate(string row)
        {
            float rate = row == "NaN" ? float.NaN : row == "-inf" ? float.NegativeInfinity : float.Parse(row);
            string outcome = ProbeOutcome.Of(() => Network.sendRate = rate);
            return outcome + " | " + Network.sendRate;
        }
    }
}
