/*
 * Follows a click through a button: it is refused unless the button is interactable, active and
 * enabled, then the bindings run, then the code listeners. The fixture gives one button a binding
 * to a probe and one listener, and both write to the same list, so its contents show what ran and
 * in which order.
 */
#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "support/TestWorld.h"

using namespace zav;

namespace zav::test {
// Notes the order in which a button's bindings and listeners run.
struct ClickProbe : Component {
    // Borrowed from the fixture and null until it is set; Bound does nothing while it is null.
    std::vector<std::string>* seen = nullptr;
    void Bound() {
        if (seen) seen->push_back("binding");
    }
};
ZAV_COMPONENT(ClickProbe) { t.op("Bound", &ClickProbe::Bound); }
}  // namespace zav::test

namespace {

class ButtonTest : public test::TestWorld {
protected:
    ButtonTest() {
        SceneObject& o = world.createObject("Buy");
        button = &o.addComponent<Button>();
        test::ClickProbe& probe = o.addComponent<test::ClickProbe>();
        probe.seen = &seen;
        // The binding finds its target by text: the component type on that object, then the
        // operation name registered for it.
        button->onClick.bindings.push_back({Ref<SceneObject>(&o), "ClickProbe", "Bound", {}});
        button->onClick.addListener([this] { seen.push_back("listener"); });
    }
    Button* button = nullptr;
    std::vector<std::string> seen;
};

}  // namespace

TEST_F(ButtonTest, AClickRunsTheSceneBindingsThenTheCodeListeners) {
    EXPECT_TRUE(button->click());
    EXPECT_EQ(seen, (std::vector<std::string>{"binding", "listener"}));
}

TEST_F(ButtonTest, OnlyAnInteractableActiveEnabledButtonClicks) {
    struct Case {
        const char* what;
        void (*set)(Button&, bool);
    };
    // Each row switches one condition off and back on, so the next row starts from a button that
    // can be clicked.
    for (Case c : {Case{"not interactable", [](Button& b, bool on) { b.interactable = on; }},
                   Case{"object hidden", [](Button& b, bool on) { b.object().setActive(on); }},
                   Case{"disabled", [](Button& b, bool on) { b.setEnabled(on); }}}) {
        SCOPED_TRACE(c.what);
        seen.clear();
        c.set(*button, false);
        EXPECT_FALSE(button->click());
        EXPECT_TRUE(seen.empty());
        c.set(*button, true);
        EXPECT_TRUE(button->click());
        // One entry from the binding and one from the listener.
        EXPECT_EQ(seen.size(), 2u);
    }
}

TEST_F(ButtonTest, TheClickIsTheRegisteredOperationScriptsCall) {
    // A context that finds no object is enough, since this call passes no arguments that would
    // need a path resolved.
    struct Paths : LoadContext {
        SceneObject* resolve(std::string_view) override { return nullptr; }
    } ctx;
    // Calling by the registered name must have the same effect as calling click() directly.
    callOperation(*button, "click", nullptr, ctx);
    EXPECT_EQ(seen, (std::vector<std::string>{"binding", "listener"}));
}

namespace zav::test {
struct FailingProbe : Component {
    void Fail() { throw std::runtime_error("could not write the save"); }
};
ZAV_COMPONENT(FailingProbe) { t.op("Fail", &FailingProbe::Fail); }
}  // namespace zav::test

// Each failure is caught on its own, so the click still returns true and the listeners run after
// the failing binding. The tag tells where it came from: a binding names its target object and
// operation, a listener has no target and names the button.
TEST_F(ButtonTest, WhatABindingOrAListenerThrowsIsLoggedWithTheUsualTag) {
    SceneObject& shop = world.createObject("Shop");
    shop.addComponent<test::FailingProbe>();
    button->onClick.bindings.push_back({Ref<SceneObject>(&shop), "FailingProbe", "Fail", {}});
    button->onClick.addListener([] { throw std::runtime_error("could not write the save"); });
    EXPECT_TRUE(button->click());
    EXPECT_EQ(seen, (std::vector<std::string>{"binding", "listener"}));  // the rest still ran
    // The log follows the running order, so the binding's failure comes first.
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"could not write the save [Shop: FailingProbe.Fail]",
                                                    "could not write the save [Buy: Button]"}));
}
