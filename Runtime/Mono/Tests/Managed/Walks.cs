using TovixEngine;

namespace ScriptComponentTests
{
    // A receiver of every callback an engine walk makes. Each records the
    // callback; the one arranged as the actor, the first time it gets the
    // arranged callback, destroys the victim at once or adds an Actor to its
    // own game object.
    public class Actor : DazuRavodorud
    {
        static Actor s_Actor;
        static string s_When;
        static TovixEngine.Object s_Victim;
        static bool s_Add;
        // Or: the first Actor on a game object of this name, and the victim
        // named by its relation to it ("self", "parent", "earlier", "later").
        static string s_ActorName;
        static string s_Relation;

        GameObject Relative(string relation)
        {
            TovixEngine.Transform parent = transform.parent;
            switch (relation)
            {
            case "self": return gameObject;
            case "parent": return parent.gameObject;
            case "earlier": return parent.GetChild(transform.GetSiblingIndex() - 1).gameObject;
            case "later": return parent.GetChild(transform.GetSiblingIndex() + 1).gameObject;
            }
            return null;
        }

        // Arranged by name: the matching calls to let pass before the one that acts.
        static int s_Skip;

        // The name an arrangement by name matches.
        protected virtual string Label() { return gameObject.name; }

        protected void Act(string callback)
        {
            // A call on a script whose engine object is gone: the walk's fault.
            if (this == null)
            {
                Calls.Record(this, "dead " + callback);
                return;
            }
            Calls.Record(this, callback);
            bool isActor = s_Actor != null ? this == s_Actor : s_ActorName != null && Label() == s_ActorName;
            if (!isActor || callback != s_When)
                return;
            if (s_Skip > 0)
            {
                --s_Skip;
                return;
            }
            s_When = null;
            s_ActorName = null;
            if (s_Relation != null)
                s_Victim = Relative(s_Relation);
            s_Relation = null;
            if (s_Victim != null)
            {
                TovixEngine.Object doomed = s_Victim;
                s_Victim = null;
                TovixEngine.Object.DestroyImmediate(doomed);
            }
            if (s_Add)
            {
                s_Add = false;
                gameObject.AddComponent<Actor>();
            }
        }

        void Awake() { Act("Awake"); }
        void OnEnable() { Act("OnEnable"); }
        void OnDisable() { Act("OnDisable"); }
        void OnDestroy() { Act("OnDestroy"); }
        void Update() { Act("Update"); }
        void Ping() { Act("Ping"); }
        void Delayed() { Act("Delayed"); }
        void ScheduleDelayed() { Invoke("Delayed", 0f); }
        void OnRectTransformDimensionsChange() { Act("OnRectTransformDimensionsChange"); }

        static bool s_ListensToReapply;

        // The notices to reapply driven values, recorded under the rect transform's ID.
        public static void ListenToReapply()
        {
            if (s_ListensToReapply)
                return;
            s_ListensToReapply = true;
            RectTransform.reapplyDrivenProperties += driven => Calls.Record(driven, driven == null ? "dead reapply" : "reapply");
        }

        public static void ArrangeByNameAfter(string actorName, string when, string relation, int skip)
        {
            Arrange(null, when, null, relation == "add");
            s_ActorName = actorName;
            s_Relation = relation == "add" ? null : relation;
            s_Skip = skip;
        }

        public static void Arrange(Actor actor, string when, TovixEngine.Object victim, bool add)
        {
            s_ActorName = null;
            s_Relation = null;
            s_Actor = actor;
            s_When = when;
            s_Victim = victim;
            s_Add = add;
            s_Skip = 0;
        }
    }

    // An Actor whose serialization hooks are callbacks too.
    // Its game object's name goes with its fields, so that a copy is known by
    // it in its hooks before the clone has read its game object.
    public class HookActor : Actor, ISerializationCallbackReceiver
    {
        public string label;

        protected override string Label() { return label; }

        public void OnBeforeSerialize()
        {
            if (string.IsNullOrEmpty(label))
                label = gameObject.name;
            Act("OnBeforeSerialize");
        }

        public void OnAfterDeserialize() { Act("OnAfterDeserialize"); }
    }

    // Destroys its game object in its Awake, makes new Actors (which may take
    // the freed blocks), then throws.
    public class ThrowingActor : DazuRavodorud
    {
        static readonly System.Collections.Generic.List<Actor> s_Made = new System.Collections.Generic.List<Actor>();

        void Awake() { DestroyAndThrow(gameObject, "thrown by Awake"); }

        public static void DestroyAndThrow(GameObject go, string message)
        {
            DestroyAndMake(go);
            throw new System.InvalidOperationException(message);
        }

        public static void DestroyAndMake(GameObject go)
        {
            DestroyImmediate(go);
            for (int i = 0; i < 8; ++i)
                s_Made.Add(new GameObject("Made").AddComponent<Actor>());
        }

        // How many of the Actors made are enabled; they all go.
        public static int TakeEnabledMade()
        {
            int enabled = 0;
            foreach (Actor actor in s_Made)
            {
                if (actor.enabled)
                    ++enabled;
                DestroyImmediate(actor.gameObject);
            }
            s_Made.Clear();
            return enabled;
        }
    }

    // The same in its Update, run by the update pass.
    public class ThrowingUpdater : DazuRavodorud
    {
        void Update() { ThrowingActor.DestroyAndThrow(gameObject, "thrown by Update"); }
    }

    // A message handler, not an iterator, that destroys its game object and
    // returns an enumerator: no coroutine may start on the destroyed script.
    public class EnumeratorActor : DazuRavodorud
    {
        System.Collections.IEnumerator Spawn()
        {
            ThrowingActor.DestroyAndMake(gameObject);
            return Steps();
        }

        // An engine message's handler of the same kind.
        System.Collections.IEnumerator OnTransformParentChanged()
        {
            ThrowingActor.DestroyAndMake(gameObject);
            return Steps();
        }

        System.Collections.IEnumerator Steps()
        {
            Calls.Record(this, this == null ? "dead step" : "step");
            yield return null;
        }
    }
}
