// The city's riding road played through its own buttons and keys, the way a player (or a
// soak with random input) would reach it: the enter/exit button pressed before any bike is
// chosen, then a rider and a bike chosen, boarded, ridden, the engine blown up against the
// limiter, the rider put back with R, the bike left, and the riding mode switched with Return.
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
at 5 axis Vertical 0
at 9 pointer down CanvasMoto/Controles/BotaoCorte
at 38.9 print Moto1A MotoStatus.dislodged
at 39.1 print Moto1A MotoStatus.dislodged
at 39.2 pointer up CanvasMoto/Controles/BotaoCorte
at 42 key down R
at 42.1 key up R
at 45 click CanvasEntrarSair/EntrarSair
at 45.5 key down Return
at 45.6 key up Return
at 47.5 key down Return
at 47.6 key up Return
at 48 print Moto1A MotoStatus.onBike
at 48 quit
)");
    for (const auto& l : lines) EXPECT_NE(l.rfind("error:", 0), 0u) << l;
    EXPECT_EQ(count(lines, "warning: Personagem ou moto não selecionados corretamente."), 2u);
    EXPECT_EQ(count(lines, "GerenciadorMoto EnterExit.isOnBike = false"), 1u);
    EXPECT_EQ(count(lines, "info: Moto controlável ativada: Moto1A"), 1u);
    EXPECT_EQ(count(lines, "GerenciadorMoto EnterExit.isOnBike = true"), 1u);
    // Thirty seconds against the limiter blow the engine up and throw the rider off.
    EXPECT_EQ(count(lines, "Moto1A MotoStatus.dislodged = false"), 1u);
    EXPECT_EQ(count(lines, "Moto1A MotoStatus.dislodged = true"), 1u);
    EXPECT_EQ(count(lines, "info: Saiu da moto."), 1u);
    EXPECT_EQ(count(lines, "Moto1A MotoStatus.onBike = true"), 1u);  // off and on again
}
