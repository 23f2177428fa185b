// The bundled ride on the bundled track, run headless the way `zav run` does.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/cli/Runner.h"
#include "engine/core/Log.h"
#include "engine/scene/Project.h"

using namespace zav;

namespace {

// Each call loads its own Project, so a second ride starts from the files again and not from what
// the first left in memory. The exit code is checked with EXPECT because ASSERT needs a void
// function; after a failed run the lines gathered so far are still returned.
std::vector<std::string> ride() {
    Project project = Project::load(ZAV_SOURCE_DIR "/content/project.json");
    cli::RunOptions options;
    options.scene = ZAV_SOURCE_DIR "/content/scenes/track.json";
    options.script = ZAV_SOURCE_DIR "/content/scripts/ride.txt";
    options.seconds = 42;
    std::vector<std::string> lines;
    EXPECT_EQ(cli::runScene(options, &project, [&](std::string_view l) { lines.emplace_back(l); }), 0);
    return lines;
}

// "Moto MotoController.speed = 26.6" -> every value printed for that field, in order.
std::vector<std::string> values(const std::vector<std::string>& lines, const std::string& field) {
    std::vector<std::string> out;
    // The " = " ends the name, so asking for "speed" cannot also match a longer field that begins
    // with it.
    const std::string prefix = field + " = ";
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
}

}  // namespace

TEST(TrackRide, RidesTheWholeTrackTheSameWayTwice) {
    const auto first = ride();
    EXPECT_EQ(ride(), first);

    float top = 0;
    for (const auto& v : values(first, "Moto MotoController.speed")) top = std::max(top, std::stof(v));
    // The factor 3.6 turns m/s into km/h: a top of 26.6 gives 95.76, inside the 90 to 110 band.
    EXPECT_GT(top * 3.6f, 90.0f);  // about 100 km/h on the straight
    EXPECT_LT(top * 3.6f, 110.0f);

    const auto gears = values(first, "Moto MotoController.engineSettings.currentGear");
    EXPECT_NE(std::find(gears.begin(), gears.end(), "5"), gears.end());
    const auto wheelie = values(first, "Moto MotoController.isOnWheelie");
    // Counts printed "true" values, not separate wheelies.
    EXPECT_GE(std::count(wheelie.begin(), wheelie.end(), "true"), 5);  // held for several seconds
    const auto airborne = values(first, "Moto MotoController.isAirborne");
    EXPECT_NE(std::find(airborne.begin(), airborne.end(), "true"), airborne.end());
    EXPECT_NE(std::find(first.begin(), first.end(), "info: Botões ativados ao colidir com Ground."), first.end());
}
