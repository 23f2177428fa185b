/*
 * Sets up global state around a test: the data folder is set before preferences reload, and the
 * world ends before they reload again.
 */
#include "support/TestWorld.h"

namespace zav::test {

TestWorld::TestWorld() {
    Application::setDataFolder(data.path());
    Application::resetQuit();
    Preferences::reload();
}

TestWorld::~TestWorld() {
    worldPtr.reset();
    Preferences::reload();
}

void TestWorld::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) world.step(dt);
}

void TestWorld::runFor(float seconds, float dt) {
    while (world.time().time + 1e-7 < seconds) world.step(dt);
}

}  // namespace zav::test
