// The city's riding road played through its own buttons and keys, the way a player (or a
// soak with random input) would reach it: the enter/exit button pressed before any bike is
// chosen, then a rider and a bike chosen, boarded, crashed into the wall, put back with R,
// left, and the riding mode switched with Return.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/cli/Runner.h"
#include "engine/scene/Project.h"
#include "support/TempFolder.h"

using namespace zav;

namespace {

std::vector<std::string> play(const std::string& script) {
    test::TempFolder folder;
    std::ofstream(folder.path() / "script.txt") << script;
    Project project = Project::load(ZAV_SOURCE_DIR "/content/project.json");
    cli::RunOptions options;
    options.scene = ZAV_SOURCE_DIR "/content/scenes/city.json";
    options.script = folder.path() / "script.txt";
    options.dataDir = folder.path() / "data";
    std::vector<std::string> lines;
    EXPECT_EQ(cli::runScene(options, &project, [&](std::string_view l) { lines.emplace_back(l); }), 0);
    return lines;
}

size_t count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

// Pressing enter/exit before a bike is chosen used to board rider 0's hidden first bike and
// switch its controller on and off; once that bike was chosen, its rider read the body of a
// controller that had never started: 14 "reference is empty" errors.
TEST(CityRiderRoad, EnterExitBeforeChoosingThenChooseRideCrashAndRecoverWithoutErrors) {
    const auto lines = play(R"(
at 1 click CanvasEntrarSair/EntrarSair
at 1.5 click CanvasEntrarSair/EntrarSair
at 1.5 print GerenciadorMoto EnterExit.isOnBike
at 2 click Selecao/SelecionarPersonagem
at 2.2 click Selecao/SelecionarMoto
at 3 click CanvasEntrarSair/EntrarSair
at 3 print GerenciadorMoto EnterExit.isOnBike
at 3.5 axis Vertical 1
at 12 axis Vertical 0
at 12 print Moto1A MotoStatus.dislodged
at 14 key down R
at 14.1 key up R
at 17 click CanvasEntrarSair/EntrarSair
at 17.5 key down Return
at 17.6 key up Return
at 19.5 key down Return
at 19.6 key up Return
at 20 print Moto1A MotoStatus.onBike
at 20 quit
)");
    for (const auto& l : lines) EXPECT_NE(l.rfind("error:", 0), 0u) << l;
    EXPECT_EQ(count(lines, "warning: Personagem ou moto não selecionados corretamente."), 2u);
    EXPECT_EQ(count(lines, "GerenciadorMoto EnterExit.isOnBike = false"), 1u);
    EXPECT_EQ(count(lines, "info: Moto controlável ativada: Moto1A"), 1u);
    EXPECT_EQ(count(lines, "GerenciadorMoto EnterExit.isOnBike = true"), 1u);
    EXPECT_EQ(count(lines, "Moto1A MotoStatus.dislodged = true"), 1u);  // the wall was reached
    EXPECT_EQ(count(lines, "info: Saiu da moto."), 1u);
    EXPECT_EQ(count(lines, "Moto1A MotoStatus.onBike = true"), 1u);  // off and on again
}
