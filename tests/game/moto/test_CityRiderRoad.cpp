// The city's riding road played through its own buttons and keys, the way a player (or a
// soak with random input) would reach it: the enter/exit button pressed before any bike is
// chosen, then a rider and a bike chosen, boarded, ridden, the engine blown up against the
// limiter, the rider put back with R, the bike left, and the riding mode switched with Return.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/Runner.h"
#include "engine/scene/Project.h"
#include "support/TempFolder.h"

using namespace zav;

namespace {

std::vector<std::string> play(const std::string& script, std::optional<double> dt = std::nullopt) {
    test::TempFolder folder;
    std::ofstream(folder.path() / "script.txt") << script;
    Project project = Project::load(ZAV_SOURCE_DIR "/content/project.json");
    cli::RunOptions options;
    options.scene = ZAV_SOURCE_DIR "/content/scenes/city.json";
    options.script = folder.path() / "script.txt";
    options.dataDir = folder.path() / "data";
    options.dt = dt;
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

// Every rideable bike of the city, ridden as a player would: a wheelie shows the stunt buttons,
// landing it throws no one off, and running into the wall at full speed (about 18 m/s) does,
// at a 60 Hz and at a 120 Hz display's frame length. The front wheel is a body of its own, so
// the wall stopped it before the frame got there, and whether the frame still touched the wall
// fast enough depended on the timing: at 120 Hz no bike crashed.
namespace {
// The city's rideable bikes, and the chooser's steps to each (second rider, second bike).
struct CityBike { const char* bike; bool secondRider, secondBike; };
constexpr CityBike kCityBikes[] = {{"Moto1A", false, false}, {"Moto1B", false, true}, {"Moto2A", true, false}, {"Moto2B", true, true}};

// Chooses the rider and the bike as a player does, and boards at 2 s.
std::string chooseAndBoard(const CityBike& c) {
    std::string script;
    if (c.secondRider) script += "at 0.5 click Selecao/ProximoPersonagem\n";
    script += "at 0.6 click Selecao/SelecionarPersonagem\n";
    if (c.secondBike) script += "at 0.7 click Selecao/ProximaMoto\n";
    return script + "at 0.8 click Selecao/SelecionarMoto\nat 2 click CanvasEntrarSair/EntrarSair\n";
}
}  // namespace

TEST(CityRiderRoad, EveryBikeShowsStuntsOnAWheelieLandsItAndCrashesIntoTheWall) {
    for (double dt : {1.0 / 60, 0.0083})
        for (const CityBike& c : kCityBikes) {
            const std::string b = c.bike;
            std::string script = chooseAndBoard(c) + "at 2.5 axis Vertical 1\n";
            script += "at 4 key down LeftShift\n";
            for (const char* t : {"4.2", "4.3", "4.4", "4.5"}) script += std::string("at ") + t + " print CanvasMoto/Manobras/Botao1 active\n";
            script += "at 4.6 key up LeftShift\n";
            script += "at 5.5 print " + b + " MotoStatus.dislodged\nat 9 print " + b + " MotoStatus.dislodged\nat 9 quit\n";
            const auto lines = play(script, dt);
            SCOPED_TRACE(b + " at dt " + std::to_string(dt));
            EXPECT_EQ(count(lines, "warning: ManobraController não encontrado na cena."), 0u);
            EXPECT_GE(count(lines, "CanvasMoto/Manobras/Botao1 active = true"), 1u);  // the tail touched the ground
            EXPECT_EQ(count(lines, b + " MotoStatus.dislodged = false"), 1u);
            EXPECT_EQ(count(lines, b + " MotoStatus.dislodged = true"), 1u);
        }
}

// The wall alone, straight on at full throttle, at frame lengths and throttle timings that
// land the front wheel on the wall at different points of a physics step.
TEST(CityRiderRoad, EveryBikeRiddenIntoTheWallThrowsTheRiderOff) {
    for (double dt : {1.0 / 60, 0.0083})
        for (const char* throttle : {"2.5", "2.61", "2.73"})
            for (const CityBike& c : kCityBikes) {
                const std::string b = c.bike;
                std::string script = chooseAndBoard(c) + std::string("at ") + throttle + " axis Vertical 1\n";
                script += "at 10 print " + b + " MotoStatus.dislodged\nat 10 quit\n";
                const auto lines = play(script, dt);
                SCOPED_TRACE(b + " at dt " + std::to_string(dt) + ", throttle from " + throttle + " s");
                EXPECT_EQ(count(lines, b + " MotoStatus.dislodged = true"), 1u);
            }
}
