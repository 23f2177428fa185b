/*
 * Checks that "enabled" can be printed and called by name on a component type that registers
 * nothing itself, both directly and through a scene event. Calls go through the registered type
 * information and must have the same effect as setEnabled, including the onDisabled callback.
 * Values of the wrong kind, and transforms, are refused without changing anything.
 */
#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "engine/core/SceneEvent.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

struct Switchable : Component {
    int disables = 0;
    void onDisabled() override { ++disables; }
};
// The empty body registers no fields or operations, so "enabled" cannot come from this type's own
// list.
ZAV_COMPONENT(Switchable) {}

struct Point {
    int x = 0;
};
ZAV_RECORD(Point) { t.field("x", &Point::x); }

// Calls need a context to turn paths into objects; a true or false argument has none, so finding
// nothing is enough.
struct NoPaths : LoadContext {
    SceneObject* resolve(std::string_view) override { return nullptr; }
};

using RegistryTest = test::TestWorld;

}  // namespace

TEST_F(RegistryTest, EveryComponentTypeHasEnabledToPrintAndToCall) {
    auto& s = world.createObject("S").addComponent<Switchable>();
    NoPaths ctx;
    std::string out;
    ASSERT_TRUE(printField(s, "enabled", out));
    EXPECT_EQ(out, "true");

    callOperation(s, "enabled", false, ctx);
    EXPECT_FALSE(s.enabled());
    EXPECT_EQ(s.disables, 1);
    ASSERT_TRUE(printField(s, "enabled", out));
    EXPECT_EQ(out, "false");
    callOperation(s, "enabled", true, ctx);
    EXPECT_TRUE(s.isActiveAndEnabled());

    // A scene event binding reaches it the same way.
    SceneEvent e;
    e.bindings.push_back({Ref<SceneObject>(&s.object()), "Switchable", "enabled", false});
    e.raise();
    EXPECT_FALSE(s.enabled());

    // Listed once, not among each type's own; records have none.
    const TypeInfo* type = Registry::get().find("Switchable");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->ops.empty());
    EXPECT_TRUE(type->fields.empty());
    // The lookup by name succeeds although the type's own list, checked above, is empty.
    EXPECT_NE(type->op("enabled"), nullptr);
    EXPECT_EQ(Registry::get().find("Point")->field("enabled"), nullptr);
}

TEST_F(RegistryTest, EnabledRefusesAnythingButTrueOrFalseAndATransform) {
    auto& s = world.createObject("S").addComponent<Switchable>();
    NoPaths ctx;
    // Null, the text "false" and the number 0 could each be taken for false; the component staying
    // enabled shows that none is converted.
    for (const Json& bad : {Json(), Json("false"), Json(0)}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_THROW(callOperation(s, "enabled", bad, ctx), FieldError);
        EXPECT_TRUE(s.enabled());
    }
    EXPECT_THROW(callOperation(s.transform(), "enabled", false, ctx), std::runtime_error);
    EXPECT_TRUE(s.transform().enabled());
}
