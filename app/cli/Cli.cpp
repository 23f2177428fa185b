#include "app/cli/Cli.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/cli/Play.h"
#include "app/cli/Runner.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/scene/Project.h"
#include "game/economy/SaveSystem.h"

namespace zav::cli {

namespace {

namespace fs = std::filesystem;

void writeLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

int fail(const std::string& what) {
    writeLine("error: " + what);
    return 1;
}

std::optional<fs::path> programFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return exe.parent_path();
}

// The bundled game: content/project.json above the program, else above the working directory.
std::optional<fs::path> findBundledProject() {
    if (auto folder = programFolder())
        if (auto p = Project::findUpwards(*folder)) return p;
    return Project::findUpwards(fs::current_path());
}

// For `zav run FILE`: the project the scene belongs to, else the bundled one.
std::optional<fs::path> findProjectFor(const fs::path& scene) {
    std::error_code ec;
    fs::path folder = fs::absolute(scene, ec).parent_path();
    if (!ec)
        if (auto p = Project::findUpwards(folder)) return p;
    if (auto p = Project::findUpwards(fs::current_path())) return p;
    return findBundledProject();
}

std::string quotedDefault(const FieldInfo& f) {
    if (f.typeName == "text") return nlohmann::json(f.defaultText).dump();
    return f.defaultText;
}

void listTypes() {
    for (const TypeInfo* t : Registry::get().all()) {
        std::string head = t->name + (t->isRecord ? " (record" : " (component");
        if (!t->baseName.empty()) head += ", based on " + t->baseName;
        writeLine(head + ")");
        for (const FieldInfo& f : t->fields) {
            std::string line = "  " + f.name + ": " + f.typeName;
            if (!f.authored) line += ", read-only";
            else if (f.typeName != "event" && (!f.defaultText.empty() || f.typeName == "text")) line += " = " + quotedDefault(f);
            writeLine(line);
        }
        for (const OperationInfo& o : t->ops) writeLine("  " + o.name + "(" + o.argType + ")");
    }
    writeLine("SceneObject (the object itself, for bindings and call)");
    writeLine("  setActive(bool)");
    writeLine("  destroy()");
    writeLine("Every component type (print TYPE.enabled; call TYPE.enabled true|false; bindings)");
    for (const FieldInfo& f : Registry::commonFields()) writeLine("  " + f.name + ": " + f.typeName + " = " + f.defaultText);
    for (const OperationInfo& o : Registry::commonOperations()) writeLine("  " + o.name + "(" + o.argType + ")");
}

DesktopPlayer& playerHook() {
    static DesktopPlayer player = nullptr;
    return player;
}

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

void setDesktopPlayer(DesktopPlayer player) { playerHook() = player; }
DesktopPlayer desktopPlayer() { return playerHook(); }
bool displayAvailable() { return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY") || envSet("SDL_VIDEODRIVER"); }

int main(int argc, char** argv) {
    CLI::App app{"zav: the open-city game and its tools"};
    app.require_subcommand(1);

    // zav run SCENE.json
    auto* run = app.add_subcommand("run", "Run one scene headless and deterministically");
    std::string runScenePath, runScript, runDataDir;
    double runSeconds = 0;
    int64_t runFrames = 0;
    float runDt = 1.0f / 60.0f, runFixedDt = 0.02f;
    uint64_t runSeed = 1;
    run->add_option("scene", runScenePath, "The scene file (JSON)")->required();
    auto* runScriptOpt = run->add_option("--script", runScript, "Commands to feed the run");
    auto* runSecondsOpt = run->add_option("--seconds", runSeconds, "Length of the run in seconds of frames (default 10)");
    auto* runFramesOpt = run->add_option("--frames", runFrames, "Length of the run in frames");
    run->add_option("--dt", runDt, "Frame delta in seconds (default 1/60)");
    run->add_option("--fixed-dt", runFixedDt, "Physics step in seconds (default 0.02)");
    auto* runDataOpt = run->add_option("--data-dir", runDataDir, "The persistent data folder");
    run->add_option("--seed", runSeed, "Seed of the random generator");

    // zav play
    auto* play = app.add_subcommand("play", "Play the bundled game (headless without a display)");
    bool playHeadless = false;
    double playSeconds = 30;
    std::string playScript, playDataDir, playScreenshot;
    uint64_t playSeed = 1;
    play->add_flag("--headless", playHeadless, "Run without a window");
    auto* playSecondsOpt = play->add_option("--seconds", playSeconds, "Length of the run (default 30; a window plays until closed)");
    int64_t playFrames = 0;
    auto* playFramesOpt = play->add_option("--frames", playFrames, "Length of the run in frames")->check(CLI::PositiveNumber);
    playSecondsOpt->excludes(playFramesOpt);
    std::string playRecord, playWindow;
    bool playFullscreen = false;
    auto* playRecordOpt = play->add_option("--record", playRecord, "Desktop: write what the player did as a script file");
    auto* playWindowOpt = play->add_option("--window", playWindow, "Desktop: window size WxH (default 1280x720)");
    play->add_flag("--fullscreen", playFullscreen, "Desktop: start in full screen");
    auto* playScriptOpt = play->add_option("--script", playScript, "Commands to feed the run (default content/scripts/demo.txt)");
    auto* playDataOpt = play->add_option("--data-dir", playDataDir, "The persistent data folder");
    play->add_option("--seed", playSeed, "Seed of the random generator");
    auto* playShotOpt = play->add_option("--screenshot", playScreenshot, "Desktop: save a picture after the run");

    // zav types
    auto* types = app.add_subcommand("types", "List every registered component and record type");

    // zav save show | write JSON
    auto* save = app.add_subcommand("save", "Read or write the save file");
    save->require_subcommand(1);
    std::string saveDataDir, saveJson;
    auto* saveDataOpt = save->add_option("--data-dir", saveDataDir, "The persistent data folder");
    auto* show = save->add_subcommand("show", "Print the save file's JSON");
    auto* showDataOpt = show->add_option("--data-dir", saveDataDir, "The persistent data folder");
    auto* write = save->add_subcommand("write", "Encipher and write a save file");
    write->add_option("json", saveJson, "The record, e.g. {\"carteira\":150}")->required();
    auto* writeDataOpt = write->add_option("--data-dir", saveDataDir, "The persistent data folder");

    if (argc > 1 && argv[1][0] != '-') {
        std::string_view command = argv[1];
        if (command != "run" && command != "play" && command != "types" && command != "save")
            return fail("unknown command \"" + std::string(command) + "\" (run, play, types, save)");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e, std::cout, std::cout);
        return fail(e.what());
    }

    if (*types) {
        listTypes();
        return 0;
    }

    try {
        if (*run) {
            RunOptions o;
            o.scene = runScenePath;
            if (*runScriptOpt) o.script = runScript;
            if (*runSecondsOpt) o.seconds = runSeconds;
            if (*runFramesOpt) o.frames = runFrames;
            o.dt = runDt;
            o.fixedDt = runFixedDt;
            if (*runDataOpt) o.dataDir = runDataDir;
            o.seed = runSeed;
            std::optional<Project> project;
            if (auto file = findProjectFor(o.scene)) project = Project::load(*file);
            return runScene(o, project ? &*project : nullptr, writeLine);
        }

        if (*play) {
            auto file = findBundledProject();
            if (!file) return fail("cannot find the bundled game (content/project.json) above the program or the working directory");
            Project project = Project::load(*file);
            if (project.scenes.empty()) return fail(file->string() + ": the project lists no scenes");
            PlayOptions p;
            p.project = &project;
            p.scene = project.scenes[0].file;
            p.seconds = playSeconds;
            p.secondsGiven = static_cast<bool>(*playSecondsOpt);
            if (*playFramesOpt) p.frames = playFrames;
            p.seed = playSeed;
            if (*playDataOpt) p.dataDir = playDataDir;
            if (*playShotOpt) p.screenshot = playScreenshot;
            if (*playRecordOpt) p.record = playRecord;
            p.fullscreen = playFullscreen;
            if (*playWindowOpt) {
                int w = 0, h = 0;
                char x = 0, extra = 0;
                if (std::sscanf(playWindow.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 64 ||
                    h < 64 || w > 16384 || h > 16384)
                    return fail("--window wants WIDTHxHEIGHT, as 1280x720 (64 to 16384 each), not \"" + playWindow + "\"");
                p.windowWidth = w;
                p.windowHeight = h;
            }
            if (*playScriptOpt) p.script = playScript;

            DesktopPlayer desktop = desktopPlayer();
            if (!playHeadless && desktop && displayAvailable()) return desktop(p);
            // Headless, the bundled demo plays the game's part of the player.
            if (!p.script)
                if (fs::path demo = project.folder / "scripts" / "demo.txt"; fs::exists(demo)) p.script = demo;
            if (p.record) writeLine("warning: --record needs the desktop player: nothing is recorded");
            writeLine(std::string("info: playing headless (") +
                      (playHeadless ? "--headless" : !desktop ? "no desktop player in this build" : "no display") + ")");
            if (p.screenshot) writeLine("warning: --screenshot needs the desktop player: no picture is saved");
            RunOptions o;
            o.scene = p.scene;
            o.script = p.script;
            if (p.frames) o.frames = p.frames;
            else o.seconds = p.seconds;
            o.dataDir = p.dataDir;
            o.seed = p.seed;
            o.summary = true;
            return runScene(o, &project, writeLine);
        }

        if (*save) {
            if (*saveDataOpt || *showDataOpt || *writeDataOpt) Application::setDataFolder(saveDataDir);
            // The key and IV are build settings of the bundled project.
            auto file = findBundledProject();
            if (!file) return fail("cannot find content/project.json (the save key lives there)");
            Project::load(*file);
            Log::useConsole();
            if (*show) {
                auto data = SaveSystem::CarregarJogo();
                if (!data) return fail("no save file at " + SaveSystem::caminhoArquivo().string());
                writeLine(SaveSystem::toJson(*data));
                return 0;
            }
            SaveSystem::SalvarJogo(SaveSystem::fromJson(saveJson));
            return 0;
        }
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return 0;
}

}  // namespace zav::cli
