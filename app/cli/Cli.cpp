/*
 * Parses the command line of the program and carries out the chosen command. Options are bound to
 * local variables in main, which the parser fills before the first command is looked at. Each
 * command then finds its project file by walking up from some folder, loads it and hands over to
 * the code that does the work. Errors end as one "error:" line on standard output and exit code 1,
 * whether returned through fail or thrown inside the main try block.
 */
#include "app/cli/Cli.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/cli/Check.h"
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

// Written by length, because a string_view need not end in a zero byte.
void writeLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

// Returns the exit code so that a command can stop with a single "return fail(...)".
int fail(const std::string& what) {
    writeLine("error: " + what);
    return 1;
}

// /proc/self/exe is the Linux link to the running program. Where it cannot be read the result is
// empty, and the caller goes on with the working directory.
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
    // This form of current_path throws when the working directory is gone, so callers belong
    // inside the try block of main.
    return Project::findUpwards(fs::current_path());
}

// For `zav run FILE`: the project the scene belongs to, else the bundled one.
std::optional<fs::path> findProjectFor(const fs::path& scene) {
    std::error_code ec;
    // The path is made absolute first: a plain "a.json" has no parent folder to start from, and
    // the walk upwards should be able to go above the working directory.
    fs::path folder = fs::absolute(scene, ec).parent_path();
    if (!ec)
        if (auto p = Project::findUpwards(folder)) return p;
    // Here the working directory comes before the program's folder, the reverse of
    // findBundledProject. For a scene outside any project, the project the user stands in
    // therefore wins.
    if (auto p = Project::findUpwards(fs::current_path())) return p;
    return findBundledProject();
}

// Dumping a text as JSON adds the quotes and escapes, so an empty default shows as "" and not as
// nothing.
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
            // Read-only fields and events get no default. An empty default is left out too, except
            // for a text, where empty is a value worth showing.
            if (!f.authored) line += ", read-only";
            else if (f.typeName != "event" && (!f.defaultText.empty() || f.typeName == "text")) line += " = " + quotedDefault(f);
            writeLine(line);
        }
        for (const OperationInfo& o : t->ops) writeLine("  " + o.name + "(" + o.argType + ")");
    }
    writeLine("Records whose short name two owners share are listed under their owner's name, OWNER.NAME");
    writeLine("  (AtivarAI.CharacterData of the crowd, MotoSelection.CharacterData of the rider chooser)");
    // The object is not a registered type, so its operations are written out by hand. They have to
    // match what CommandRunner::run accepts for the name SceneObject.
    writeLine("SceneObject (the object itself, for bindings and call)");
    writeLine("  setActive(bool)");
    writeLine("  destroy()");
    writeLine("Every component type (print TYPE.enabled; call TYPE.enabled true|false; bindings)");
    for (const FieldInfo& f : Registry::commonFields()) writeLine("  " + f.name + ": " + f.typeName + " = " + f.defaultText);
    for (const OperationInfo& o : Registry::commonOperations()) writeLine("  " + o.name + "(" + o.argType + ")");
}

// The options `zav run` and `zav play` share, straight into the run's options.
void addRunOptions(CLI::App& command, RunOptions& o, const std::string& defaultLength) {
    // Each option keeps a reference into o, which therefore has to stay in place until the command
    // line has been parsed. The defaultLength text goes into the help and sets nothing.
    command.add_option("--script", o.script, "Commands to feed the run");
    command.add_option("--seconds", o.seconds, "Length of the run in seconds " + defaultLength);
    command.add_option("--frames", o.frames, "Length of the run in frames");
    command.add_option("--dt", o.dt, "Frame delta in seconds (default 1/60 headless, the real time of each frame in a window)");
    command.add_option("--fixed-dt", o.fixedDt, "Physics step in seconds (default 0.02)");
    command.add_option("--data-dir", o.dataDir, "The persistent data folder");
    command.add_option("--seed", o.seed, "Seed of the random generator");
}

// The static lives inside a function so that it is initialised at the first call; a player can
// then be registered from any other static initialiser.
DesktopPlayer& playerHook() {
    static DesktopPlayer player = nullptr;
    return player;
}

// A variable that is set but empty counts as not set.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

// With no player set, or with null, play runs headless.
void setDesktopPlayer(DesktopPlayer player) { playerHook() = player; }
DesktopPlayer desktopPlayer() { return playerHook(); }
// One of the three variables is enough. No connection to a display is tried, so a stale value
// still counts as a display.
bool displayAvailable() { return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY") || envSet("SDL_VIDEODRIVER"); }

int main(int argc, char** argv) {
    CLI::App app{"zav: the open-city game and its tools"};
    app.require_subcommand(1);

    // zav run SCENE.json and zav play: one set of options, filled in place.
    RunOptions runOptions, playOptions;
    auto* run = app.add_subcommand("run", "Run one scene headless and deterministically");
    run->add_option("scene", runOptions.scene, "The scene file (JSON)")->required();
    addRunOptions(*run, runOptions, "(default 10, or up to the script's last line)");

    auto* play = app.add_subcommand("play", "Play the bundled game (headless without a display)");
    // The length differs from that of run, whose help promises 10 seconds; it is kept apart from
    // the seconds that --seconds fills.
    playOptions.defaultSeconds = 30;
    playOptions.summary = true;
    addRunOptions(*play, playOptions, "(default 30; a window plays until closed)");
    std::string playWindow;
    play->add_flag("--headless", playOptions.headless, "Run without a window");
    play->add_option("--record", playOptions.record, "Desktop: write what the player did as a script file");
    // The option pointer is kept because it later tells whether --window was given at all; the
    // size itself stays a text until then.
    auto* playWindowOpt = play->add_option("--window", playWindow, "Desktop: window size WxH (default 1280x720)");
    play->add_flag("--fullscreen", playOptions.fullscreen, "Desktop: start in full screen");
    play->add_option("--screenshot", playOptions.screenshot, "Desktop: save a picture after the run");
    std::string playScene;
    auto* playSceneOpt = play->add_option("--scene", playScene, "The scene to start at, by its name in the project (default: its startScene)");

    // zav check [SCENE...]
    std::vector<std::string> checkScenes;
    auto* check = addCheckCommand(app, checkScenes);

    // zav types
    auto* types = app.add_subcommand("types", "List every registered component and record type");

    // zav save show | write JSON
    auto* save = app.add_subcommand("save", "Read or write the save file");
    save->require_subcommand(1);
    std::string saveDataDir, saveJson;
    // The same option is added to save, show and write, all filling one string, so --data-dir may
    // stand before or after the inner command.
    auto* saveDataOpt = save->add_option("--data-dir", saveDataDir, "The persistent data folder");
    auto* show = save->add_subcommand("show", "Print the save file's JSON");
    auto* showDataOpt = show->add_option("--data-dir", saveDataDir, "The persistent data folder");
    auto* write = save->add_subcommand("write", "Encipher and write a save file");
    write->add_option("json", saveJson, "The record, e.g. {\"carteira\":150}")->required();
    auto* writeDataOpt = write->add_option("--data-dir", saveDataDir, "The persistent data folder");

    // An unknown word is caught before the parser sees it, to answer with the list of commands. A
    // new subcommand has to be added to this list as well, or it is refused here. Words that start
    // with a dash, such as --help, go on to the parser.
    if (argc > 1 && argv[1][0] != '-') {
        std::string_view command = argv[1];
        if (command != "run" && command != "play" && command != "check" && command != "types" && command != "save")
            return fail("unknown command \"" + std::string(command) + "\" (run, play, check, types, save)");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The parser reports a request for help as an exception with exit code 0; app.exit then
        // prints the help text, here to standard output in either case.
        if (e.get_exit_code() == 0) return app.exit(e, std::cout, std::cout);
        return fail(e.what());
    }

    if (*types) {
        listTypes();
        return 0;
    }

    try {
        if (*check) return checkContent(checkScenes, [](const fs::path* s) { return s ? findProjectFor(*s) : findBundledProject(); }, writeLine);
        if (*run) {
            std::optional<Project> project;
            // A project is optional for run: when none is found, the scene runs with a null
            // project.
            if (auto file = findProjectFor(runOptions.scene)) project = Project::load(*file);
            return runScene(runOptions, project ? &*project : nullptr, writeLine);
        }

        if (*play) {
            RunOptions& o = playOptions;
            // An empty answer means the options are fine. They are checked before the project is
            // looked for, so a wrong option is reported first.
            if (std::string wrong = checkOptions(o); !wrong.empty()) return fail(wrong);
            auto file = findBundledProject();
            if (!file) return fail("cannot find the bundled game (content/project.json) above the program or the working directory");
            Project project = Project::load(*file);
            if (project.scenes.empty()) return fail(file->string() + ": the project lists no scenes");
            const std::string start = *playSceneOpt ? playScene : project.startScene;
            const int startIndex = project.sceneIndex(start);
            if (startIndex < 0) {
                std::string names;
                for (const SceneEntry& e : project.scenes) names += (names.empty() ? "" : ", ") + e.name;
                return fail("--scene: no scene named \"" + start + "\" in the project (" + names + ")");
            }
            o.scene = project.scenes[static_cast<size_t>(startIndex)].file;
            if (*playWindowOpt) {
                int w = 0, h = 0;
                char x = 0, extra = 0;
                // The fourth conversion is there to catch trailing characters: "1280x720" converts
                // 3 items, "1280x720p" converts 4 and "1280x" converts 2, so anything but 3 is
                // refused.
                if (std::sscanf(playWindow.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 64 ||
                    h < 64 || w > 16384 || h > 16384)
                    return fail("--window wants WIDTHxHEIGHT, as 1280x720 (64 to 16384 each), not \"" + playWindow + "\"");
                o.windowWidth = w;
                o.windowHeight = h;
            }

            DesktopPlayer desktop = desktopPlayer();
            // A window needs all three: no --headless, a registered player and a display.
            // Otherwise control falls through to the headless run below.
            if (!o.headless && desktop && displayAvailable()) return desktop(o, project);
            // Headless, a bundled demo plays the game's part of the player: from the start
            // scene, the menu's walk-through; from the city (--scene city), the city's demo.
            if (!o.script) {
                // The city is tested first, so it gets its own demo even if it is also the start
                // scene. For other scenes the name is empty, and the test of *demoName stops the
                // scripts folder itself, which exists, from being taken as the script.
                const char* demoName = start == "city" ? "demo.txt" : start == project.startScene ? "menu-demo.txt" : "";
                if (fs::path demo = project.folder / "scripts" / demoName; *demoName && fs::exists(demo)) o.script = demo;
            }
            if (o.record) writeLine("warning: --record needs the desktop player: nothing is recorded");
            // The first reason that holds is named: the flag, then the missing player, then the
            // display.
            writeLine(std::string("info: playing headless (") +
                      (o.headless ? "--headless" : !desktop ? "no desktop player in this build" : "no display") + ")");
            if (o.screenshot) writeLine("warning: --screenshot needs the desktop player: no picture is saved");
            return runScene(o, &project, writeLine);
        }

        if (*save) {
            // Called only if the option was given at one of its three places, so that an empty
            // string never replaces the default folder.
            if (*saveDataOpt || *showDataOpt || *writeDataOpt) Application::setDataFolder(saveDataDir);
            // The key and IV are build settings of the bundled project.
            auto file = findBundledProject();
            if (!file) return fail("cannot find content/project.json (the save key lives there)");
            // The loaded project is dropped; the call is made for its effect on the save key and
            // has to stay ahead of the SaveSystem calls.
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
