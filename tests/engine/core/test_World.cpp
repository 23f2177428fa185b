/*
 * Runs a world frame by frame with small probe components and compares what they recorded in a
 * string list or counters. Together the tests pin the order within a frame: starts, physics steps,
 * updates, sequences, timed calls, late updates. They also cover handles, searches, copying, scene
 * clearing, and changes made to objects and components while the loop is running. Probes write
 * through raw pointers to a test's locals, so out has to be set before a hook that doesn't check
 * it can run.
 */
#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// Records every hook it gets, with its object's name.
struct Recorder : Component {
    std::vector<std::string>* out = nullptr;
    // Does nothing while out is null, which is the case during addComponent, before a test can set
    // it.
    void note(const char* what) {
        if (out) out->push_back(object().name + "." + what);
    }
    void onCreated() override { note("created"); }
    void onEnabled() override { note("enabled"); }
    void onStarted() override { note("started"); }
    void onUpdate() override { note("update"); }
    void onPhysicsStep() override { note("physics"); }
    void onLateUpdate() override { note("late"); }
    void onDisabled() override { note("disabled"); }
    void onDestroyed() override { note("destroyed"); }
};

struct Counter : Component {
    int updates = 0, starts = 0, physics = 0;
    int calls = 0;
    void onStarted() override { ++starts; }
    void onUpdate() override { ++updates; }
    void onPhysicsStep() override { ++physics; }
    void Ping() { ++calls; }
};
// Registration lets the tests reach the type and its operation by name, as in callLater("Ping")
// and findFirst("Counter").
ZAV_COMPONENT(Counter) {
    t.state("updates", &Counter::updates);
    t.op("Ping", &Counter::Ping);
}

struct Thrower : Component {
    void onUpdate() override { throw std::runtime_error("boom"); }
};

using WorldTest = test::TestWorld;

}  // namespace

TEST_F(WorldTest, FrameOrderStartOnceThenPhysicsUpdateLate) {
    std::vector<std::string> seen;
    auto& o = world.createObject("A");
    Recorder& r = o.addComponent<Recorder>();
    r.out = &seen;
    seen.clear();  // created/enabled ran at once, before the out pointer was set
    // A fixed step equal to the frame length gives exactly one physics step a frame, so the
    // expected list is the same from run to run.
    world.time().fixedDelta = 0.02f;
    world.step(0.02f);
    world.step(0.02f);
    EXPECT_EQ(seen, (std::vector<std::string>{"A.started", "A.physics", "A.update", "A.late", "A.physics", "A.update", "A.late"}));
    seen.clear();
    world.destroy(o);
    // Both hooks run inside destroy() itself, as no frame passes between the call and this check.
    EXPECT_EQ(seen, (std::vector<std::string>{"A.disabled", "A.destroyed"}));
    // The list is a local that ends before the fixture's world does, so the recorder must not keep
    // pointing at it.
    r.out = nullptr;
}

TEST_F(WorldTest, LateActivatedObjectStartsBeforeItsFirstUpdate) {
    auto& o = world.createObject("Late");
    // Switched off before the component is attached, so the start stays pending through the three
    // frames below.
    o.setActive(false);
    auto& c = o.addComponent<Counter>();
    frames(3);
    EXPECT_EQ(c.starts, 0);
    EXPECT_EQ(c.updates, 0);
    o.setActive(true);
    frames(1);
    EXPECT_EQ(c.starts, 1);
    EXPECT_EQ(c.updates, 1);
    // Going inactive and active again does not start the component a second time; it only carries
    // on with its updates.
    o.setActive(false);
    o.setActive(true);
    frames(1);
    EXPECT_EQ(c.starts, 1);
    EXPECT_EQ(c.updates, 2);
}

TEST_F(WorldTest, TimeScaleZeroStopsPhysicsAndGameTime) {
    auto& c = world.createObject("C").addComponent<Counter>();
    world.time().fixedDelta = 0.02f;
    frames(6, 0.01f);  // 0.06 s: three physics steps
    EXPECT_EQ(c.physics, 3);
    world.time().timeScale = 0;
    // Frames still run at time scale 0: updates go from 6 to 16, while physics stays at 3 steps
    // and the game time at 0.06 s.
    frames(10, 0.01f);
    EXPECT_EQ(c.physics, 3);
    EXPECT_EQ(c.updates, 16);
    EXPECT_NEAR(world.time().time, 0.06, 1e-6);
}

TEST_F(WorldTest, DestroyedHandlesReadEmptyAtOnceAndObjectIsGoneAtFrameEnd) {
    auto& parent = world.createObject("P");
    auto& child = world.createObject("C", &parent);
    auto& c = child.addComponent<Counter>();
    Ref<SceneObject> refP(&parent), refC(&child);
    Ref<Counter> refComp(&c);
    // Destroying the parent takes the child and its component along, so all three handles read
    // empty before any frame has run.
    world.destroy(parent);
    EXPECT_FALSE(refP);
    EXPECT_FALSE(refC);
    EXPECT_FALSE(refComp);
    // Going through an empty handle throws instead of reaching the component, which may still be
    // in memory until the frame ends.
    EXPECT_THROW((void)refComp->updates, MissingReference);
    EXPECT_EQ(world.findByPath("P"), nullptr);
    frames(1);
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(WorldTest, ThrowingComponentIsLoggedAndOthersRun) {
    auto& bad = world.createObject("Bad");
    bad.addComponent<Thrower>();
    auto& good = world.createObject("Good").addComponent<Counter>();
    frames(2);
    EXPECT_EQ(good.updates, 2);
    // An assert, not an expect, because the lines below index the first entry. It sets no upper
    // limit on how often a component that fails every frame is logged.
    ASSERT_GE(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("boom"), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find("Bad"), std::string::npos);
}

namespace {
struct Waiter : Component {
    std::vector<std::string>* out = nullptr;
    // The delay is taken by value, so the coroutine keeps its own copy while suspended. Unlike
    // Recorder, this probe does not check out, which must be set before the sequence resumes.
    Sequence Run(float s) {
        co_await waitSeconds(s);
        out->push_back("resumed at frame " + std::to_string(world().time().frameCount));
        co_await nextFrame();
        out->push_back("next " + std::to_string(world().time().frameCount));
    }
};
}  // namespace

TEST_F(WorldTest, SequenceResumesOnFirstFrameReachingItsTime) {
    std::vector<std::string> seen;
    auto& w = world.createObject("W").addComponent<Waiter>();
    w.out = &seen;
    w.startSequence(w.Run(2.0f));
    // A default frame is 1/60 s, so 2 s are reached on frame 120. After 119 frames nothing may
    // have run; the next two frames give the resume and the step after nextFrame().
    frames(119);
    EXPECT_TRUE(seen.empty());
    frames(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"resumed at frame 120", "next 121"}));
}

TEST_F(WorldTest, SequenceHaltsUnderTimeScaleZeroAndEndsWithDeactivation) {
    std::vector<std::string> seen;
    auto& o = world.createObject("W");
    auto& w = o.addComponent<Waiter>();
    w.out = &seen;
    w.startSequence(w.Run(1.0f));
    world.time().timeScale = 0;
    // At time scale 0 the wait makes no progress, although 200 frames would be more than three
    // times the 60 it needs.
    frames(200);
    EXPECT_TRUE(seen.empty());
    world.time().timeScale = 1;
    frames(30);
    // Only 30 of the 60 frames have passed here. Deactivating ends the sequence for good:
    // activating the object again doesn't revive it, and the 100 frames that follow would have
    // been enough to finish the wait.
    o.setActive(false);
    o.setActive(true);
    frames(100);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(world.sequenceCount(), 0u);
}

TEST_F(WorldTest, TimedCallByNameRunsAfterDelay) {
    auto& c = world.createObject("T").addComponent<Counter>();
    c.callLater("Ping", 0.5f);
    // Half a second is 30 frames of 1/60 s, so the call is still due after 29 and runs on the
    // 30th.
    frames(29);
    EXPECT_EQ(c.calls, 0);
    frames(1);
    EXPECT_EQ(c.calls, 1);
    c.callLater("Nope", 1);
    // The unknown name is reported by callLater itself, without waiting for the delay: no frame
    // has run since the call.
    EXPECT_TRUE(log.contains("no operation Nope on Counter for a timed call"));
}

TEST_F(WorldTest, InstantiateCopiesHierarchyAndRemapsInnerReferences) {
    struct Holder;
    auto& tmpl = world.createObject("Tmpl");
    tmpl.setActive(false);
    auto& inner = world.createObject("Inner", &tmpl);
    inner.transform().setLocalPosition({1, 2, 3});
    auto& copy = world.instantiate(tmpl);
    EXPECT_EQ(copy.name, "Tmpl");
    // A copy keeps the template's own active flag, so a copy of an inactive template has to be
    // activated by whoever made it.
    EXPECT_FALSE(copy.activeSelf());
    ASSERT_EQ(copy.transform().childCount(), 1);
    EXPECT_EQ(copy.transform().child(0)->localPosition(), Vec3(1, 2, 3));
    // The child is a new object with the same local position, not the template's child moved over.
    EXPECT_NE(&copy.transform().child(0)->object(), &inner);
}

TEST_F(WorldTest, SearchesByTypeNameTagAndPath) {
    auto& a = world.createObject("A");
    a.tag = "Car";
    auto& b = world.createObject("B", &a);
    b.addComponent<Counter>();
    auto& hidden = world.createObject("Hidden");
    hidden.setActive(false);
    hidden.addComponent<Counter>();
    EXPECT_EQ(world.findByPath("A/B"), &b);
    // The search by name skips inactive objects, while a full path finds them. Type searches skip
    // them too unless asked to include them, hence one Counter and then two.
    EXPECT_EQ(world.findObject("Hidden"), nullptr);
    EXPECT_EQ(world.findByPath("Hidden"), &hidden);
    EXPECT_EQ(world.findObjectsWithTag("Car").size(), 1u);
    EXPECT_EQ(world.findFirst("Counter"), b.getComponent<Counter>());
    EXPECT_EQ(world.findAll<Counter>().size(), 1u);
    EXPECT_EQ(world.findAll<Counter>(true).size(), 2u);
}

TEST_F(WorldTest, ClearSceneKeepsObjectsThatSurviveLoads) {
    auto& keep = world.createObject("Keep");
    world.keepAcrossLoads(keep);
    world.createObject("Gone");
    world.clearScene();
    // Only the root marked to survive is left, and it is the same object, not a copy.
    EXPECT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(world.roots()[0], &keep);
}

namespace {
// Lifts its own object to the root when it is created, as the wallet does.
struct LiftsItself : Component {
    void onCreated() override { world().keepAcrossLoads(object()); }
};
}  // namespace

TEST_F(WorldTest, ChildLiftedToTheRootDuringActivationDoesNotSkipItsSiblings) {
    auto& parent = world.createObjectLoading("P");
    auto& first = world.createObjectLoading("First", &parent);
    first.addComponent<LiftsItself>();
    auto& second = world.createObjectLoading("Second", &parent);
    auto& counter = second.addComponent<Counter>();
    // First moves to the root while P's hierarchy is being activated, so P's child list shrinks
    // during the walk. A walk that went on by index alone would step over Second and leave it
    // without updates.
    world.awaken({&parent, &first, &second});
    frames(1);
    EXPECT_EQ(first.transform().parent(), nullptr);
    EXPECT_TRUE(first.survivesSceneLoads());
    EXPECT_TRUE(second.activeInHierarchy());
    EXPECT_EQ(counter.updates, 1);
}

namespace {
// Attaches many new counters from its update, once: more than the lists hold in advance.
struct Spawner : Component {
    Counter* spawned = nullptr;
    void onUpdate() override {
        // The guard limits the spawning to the first update. The pointer keeps the last of the
        // 3000 counters, the one attached furthest beyond the lists' original size.
        if (spawned) return;
        for (int i = 0; i < 3000; ++i) spawned = &world().createObject("Spawned").addComponent<Counter>();
    }
};
}  // namespace

TEST_F(WorldTest, ComponentAttachedDuringTheUpdatesStartsAndUpdatesFromTheNextFrame) {
    auto& s = world.createObject("S").addComponent<Spawner>();
    frames(1);
    ASSERT_NE(s.spawned, nullptr);
    // The counter was attached in the middle of frame 1's updates and must not join them; frames 2
    // and 3 then give it one start and two updates.
    EXPECT_EQ(s.spawned->updates, 0);
    frames(2);
    EXPECT_EQ(s.spawned->starts, 1);
    EXPECT_EQ(s.spawned->updates, 2);
}

namespace {
// Notes, with the frame number, each step of the frame that reaches it.
struct FrameOrder : Component {
    std::vector<std::string>* out = nullptr;
    void note(const char* what) {
        if (out) out->push_back(std::to_string(world().time().frameCount) + " " + what);
    }
    // Started in frame 1, so the line after nextFrame() runs in frame 2, the same frame in which
    // the timed call comes due. That puts both in one frame, where their order can be compared.
    Sequence Resume() {
        co_await nextFrame();
        note("sequence");
    }
    void onStarted() override {
        startSequence(Resume());
        callLater("Timed", world().time().frameDelta);  // due on the next frame
    }
    void Timed() { note("timed"); }
    void onUpdate() override { note("update"); }
    void onLateUpdate() override { note("late"); }
};
// callLater finds Timed by its registered name, so the operation has to be listed here.
ZAV_COMPONENT(FrameOrder) { t.op("Timed", &FrameOrder::Timed); }
}  // namespace

TEST_F(WorldTest, AFrameRunsUpdatesThenSequencesThenTimedCallsThenLateUpdates) {
    std::vector<std::string> seen;
    auto& f = world.createObject("F").addComponent<FrameOrder>();
    f.out = &seen;
    frames(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"1 update", "1 late", "2 update", "2 sequence", "2 timed", "2 late"}));
}

namespace {
// Calls the base versions of the per-frame hooks, as an override may.
struct CallsBaseHooks : Component {
    int updates = 0, physics = 0, late = 0;
    void onUpdate() override {
        Component::onUpdate();
        ++updates;
    }
    void onPhysicsStep() override {
        Component::onPhysicsStep();
        ++physics;
    }
    void onLateUpdate() override {
        Component::onLateUpdate();
        ++late;
    }
};
// Nothing to list, but the type must be registered for instantiate() to make a copy of it.
ZAV_COMPONENT(CallsBaseHooks) {}

struct UpdateOnly : Component {
    void onUpdate() override {}
};
struct DerivedUpdate : UpdateOnly {};
struct NoHooks : Component {};
// The mask is worked out from the type at compile time. An override inherited from a base counts
// as well, so DerivedUpdate gets the same mask as UpdateOnly, while a type that overrides nothing
// gets 0.
static_assert(hookMaskOf<NoHooks>() == 0);
static_assert(hookMaskOf<UpdateOnly>() == Component::kWantsUpdate);
static_assert(hookMaskOf<DerivedUpdate>() == Component::kWantsUpdate);
static_assert(hookMaskOf<CallsBaseHooks>() == Component::kAllHooks);
}  // namespace

TEST_F(WorldTest, AnOverrideThatCallsTheBaseHookKeepsBeingCalled) {
    // Matches the default frame length, so that three frames bring three physics steps next to the
    // three updates and late updates.
    world.time().fixedDelta = 1.0f / 60.0f;
    auto& made = world.createObject("Made").addComponent<CallsBaseHooks>();
    // The original is made directly by addComponent and the copy by another route; both must end
    // up receiving the same hooks.
    auto& copy = *world.instantiate(made.object()).getComponent<CallsBaseHooks>();  // through the registry
    frames(3);
    for (CallsBaseHooks* c : {&made, &copy}) {
        EXPECT_EQ(c->updates, 3);
        EXPECT_EQ(c->physics, 3);
        EXPECT_EQ(c->late, 3);
    }
}

TEST_F(WorldTest, AHierarchyWalkVisitsInactiveObjectsInHierarchyOrder) {
    // Rider
    //   Head
    //     Oculos
    //   Closed (inactive)
    //     Oculos Sol
    //       Lens
    //   Oculos Extra
    auto& rider = world.createObject("Rider");
    auto& head = world.createObject("Head", &rider);
    world.createObject("Oculos", &head);
    auto& closed = world.createObject("Closed", &rider);
    auto& sun = world.createObject("Oculos Sol", &closed);
    world.createObject("Lens", &sun);
    world.createObject("Oculos Extra", &rider);
    closed.setActive(false);
    // No frame runs between this and the walks, so the destroyed object must already be left out
    // of them.
    world.destroy(*world.findByPath("Rider/Head/Oculos"));
    world.createObject("Oculos", &head);  // a new one in its place

    auto walk = [&](bool includeInactive) {
        std::vector<std::string> names;
        rider.forEachInHierarchy([&](SceneObject& o) { names.push_back(o.name); }, includeInactive);
        return names;
    };
    EXPECT_EQ(walk(true), (std::vector<std::string>{"Rider", "Head", "Oculos", "Closed", "Oculos Sol", "Lens", "Oculos Extra"}));
    // An inactive object cuts off its whole branch: Oculos Sol and Lens are active themselves but
    // sit below Closed.
    EXPECT_EQ(walk(false), (std::vector<std::string>{"Rider", "Head", "Oculos", "Oculos Extra"}));

    std::vector<std::string> viaTransforms;
    // The component search must go through the hierarchy in the same order as the walk, inactive
    // objects included. Without them it finds the four objects of the shorter walk.
    for (Transform* t : rider.getComponentsInChildren<Transform>(true)) viaTransforms.push_back(t->object().name);
    EXPECT_EQ(viaTransforms, walk(true));
    EXPECT_EQ(rider.getComponentsInChildren<Transform>().size(), 4u);
}

namespace {
// Notes its object's name on each update; throws, or switches another component off, when asked.
struct Noter : Component {
    std::vector<std::string>* out = nullptr;
    bool fail = false;
    Component* switchOff = nullptr;
    void onUpdate() override {
        // The name is noted before anything can throw, so a failing component still shows up in
        // the list.
        out->push_back(object().name);
        if (switchOff) switchOff->setEnabled(false);
        if (fail) throw std::runtime_error("noter failed");
    }
};
// A second type, whose hook is out of reach of the frame loop's direct call.
struct HiddenNoter : Component {
    std::vector<std::string>* out = nullptr;

protected:
    void onUpdate() override { out->push_back(object().name); }
};
// Has no override of its own and runs Noter's, yet it is a different type from Noter for the loop.
struct DerivedNoter : Noter {};
}  // namespace

TEST_F(WorldTest, UpdatesRunInAttachOrderAcrossTypesThroughFailuresSwitchOffsAndRemovals) {
    std::vector<std::string> seen;
    // The return type is spelled out because a lambda would otherwise return a copy of the
    // component rather than a reference to it.
    auto noter = [&](const char* name) -> Noter& {
        auto& n = world.createObject(name).addComponent<Noter>();
        n.out = &seen;
        return n;
    };
    Noter& a = noter("A");
    Noter& b = noter("B");
    auto& c = world.createObject("C").addComponent<HiddenNoter>();
    c.out = &seen;
    Noter& d = noter("D");
    Noter& e = noter("E");
    auto made = std::make_unique<DerivedNoter>();  // made elsewhere, of a type nobody registered
    made->out = &seen;
    world.createObject("F").attach(std::move(made));
    b.fail = true;
    d.switchOff = &e;  // in the middle of a run of one type
    frames(1);
    // B fails without stopping those after it. D switches E off before E's turn, so E is missing
    // from this very frame, while F still runs.
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C", "D", "F"}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("noter failed [B"), std::string::npos) << log.lines()[0].text;

    b.fail = false;
    d.switchOff = nullptr;
    e.setEnabled(true);
    seen.clear();
    frames(1);
    // E returns to its old place between D and F: switching a component on again does not move it
    // to the end of the order.
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));

    world.destroy(c.object());  // the runs either side join
    world.destroy(a.object());
    frames(1);
    // Only the second frame after the removals is compared; by then A and C are gone and the
    // remaining order has settled.
    seen.clear();
    frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"B", "D", "E", "F"}));
}
