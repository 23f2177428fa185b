#include "support/TestWorld.h"

#include <atomic>
#include <unistd.h>

namespace zav::test {

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("zav-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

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
