// The `zav` program itself, run as a separate process.
#include <cstdio>
#include <fstream>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace {

// The code stays -1 when the program could not be started or did not exit normally, so it matches
// neither of the codes 0 and 1 that the tests expect.
struct Result {
    int code = -1;
    std::string out;  // standard output and standard error
};

// Between single quotes a shell takes everything literally except the single quote itself. Each
// one is therefore written as a closing quote, an escaped quote and an opening quote: it's becomes
// 'it'\''s'. An empty text becomes '' and still counts as an argument.
std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// `args` goes to the shell as it is, so callers quote their own paths and JSON. The default folder
// is the source tree, which lets the tests name content/scenes/menu.json by a relative path.
Result runZav(const std::string& args, const std::string& folder = ZAV_SOURCE_DIR) {
    // The redirection joins the program's error output to its standard output, so tests see both
    // in one text. If the folder cannot be entered, the program is not run and the code is not 0.
    std::string cmd = "cd " + shellQuote(folder) + " && " + shellQuote(ZAV_BINARY) + " " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // Called after the pipe has been read to its end, so the program is not cut off while it still
    // has output to write.
    int status = pclose(p);
    // pclose returns a wait status and not the exit code itself; the code can be taken from it
    // only after a normal exit.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Each test has a fresh data folder, so saves and preferences do not pass from one test to
// another. Runs within one test share it, which the tests of stored settings depend on.
class CliTest : public ::testing::Test {
protected:
    zav::test::TempFolder data;
    // Begins with a space so that it can be added straight to the end of a command.
    std::string dir() const { return " --data-dir " + shellQuote(data.path().string()); }
    // Writes a file into the data folder and returns its path already quoted for the command line.
    // The same name replaces the earlier file, and a name the program itself reads, such as
    // preferences.json, sets up its stored state.
    std::string file(const std::string& name, const std::string& text) {
        auto p = data.path() / name;
        std::ofstream(p) << text;
        return shellQuote(p.string());
    }
};

}  // namespace

TEST_F(CliTest, RunsTheMenuSceneWithAScriptTheSameWayTwice) {
    // Commands with the same time run in the order of the file: the click at 0.5 opens the panel
    // before the print at 0.5 reads it as true, and the click at 1 closes it before the next print
    // reads false.
    std::string script = file("menu.txt",
                              "at 0.5 click Canvas/Painel/Opcoes\n"
                              "at 0.5 print Canvas/PainelOpcoes active\n"
                              "at 1 click Canvas/PainelOpcoes/Voltar\n"
                              "at 1 print Canvas/PainelOpcoes active\n"
                              "at 1 print Canvas/Titulo TextLabel.text\n");
    Result a = runZav("run content/scenes/menu.json --seconds 2 --script " + script + dir());
    EXPECT_EQ(a.code, 0) << a.out;
    // The whole output is compared, so any additional notice from the scene would fail the test.
    EXPECT_EQ(a.out,
              // the menu's wallet finds no save in the fresh folder
              "warning: Nenhum arquivo de salvamento encontrado.\n"
              "info: Nenhum dado salvo encontrado. Usando valores padrão.\n"
              "Canvas/PainelOpcoes active = true\n"
              "Canvas/PainelOpcoes active = false\n"
              "Canvas/Titulo TextLabel.text = Zav\n");
    // The second run uses the same data folder. It has to give the same warning about a missing
    // save, so the first run must not have left one.
    EXPECT_EQ(runZav("run content/scenes/menu.json --seconds 2 --script " + script + dir()).out, a.out);
}

TEST_F(CliTest, BadInputGivesOneErrorLineAndExitOne) {
    // Kept unquoted for the expected message; the command line gets the quoted form.
    std::string missing = (data.path() / "none.json").string();
    struct Case {
        std::string args;
        std::string out;
    };
    // Building the array also writes the script and scene files. A script error names the file and
    // the line: "at x quit" is the second line of bad.txt, hence ":2:". The option's value is
    // printed back as a number, 1e+300, while the script's time is quoted as it was written,
    // 1e300.
    const Case cases[] = {
        {"run " + shellQuote(missing), "error: cannot read " + missing + ": No such file or directory\n"},
        {"run content/scenes/menu.json --script " + file("bad.txt", "at 1 quit\nat x quit\n"),
         "error: " + (data.path() / "bad.txt").string() + ":2: the time after \"at\" must be a number, got \"x\"\n"},
        {"run " + file("t.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})"),
         "error: " + (data.path() / "t.json").string() + ": objects/0/components/0/type: unknown component type \"Nope\"\n"},
        {"run content/scenes/menu.json --seconds 1 --frames 3", "error: give --seconds or --frames, not both\n"},
        {"play --headless --seconds 2 --frames 3", "error: give --seconds or --frames, not both\n"},
        {"run content/scenes/menu.json --seconds 1e300", "error: --seconds must be from 0 to 1000000, got 1e+300\n"},
        {"play --headless --dt 1e-30", "error: --dt must be from 0.0001 to 1 seconds, got 1e-30\n"},
        {"run content/scenes/menu.json --script " + file("far.txt", "at 1e300 quit\n"),
         "error: " + (data.path() / "far.txt").string() + ":1: the time after \"at\" must be from 0 to 1000000 seconds, got 1e300\n"},
        {"fly", "error: unknown command \"fly\" (run, play, check, types, save)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = runZav(c.args + dir());
        EXPECT_EQ(r.code, 1);
        // An exact comparison, so nothing may be printed before or after the one error line, even
        // when the fault is in a script for a scene that is itself valid.
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(CliTest, SaveWriteThenShowAndAnEditedFileIsRefused) {
    // The single quotes carry the JSON through the shell with its double quotes intact.
    Result w = runZav("save write '{\"carteira\":150,\"totalGanho\":250}'" + dir());
    EXPECT_EQ(w.code, 0);
    EXPECT_EQ(w.out, "info: Jogo salvo com sucesso!\n");
    Result s = runZav("save show" + dir());
    EXPECT_EQ(s.code, 0);
    // The keys that were not given come back as 0, and all five are shown in a fixed order.
    EXPECT_EQ(s.out, "{\"carteira\":150,\"totalGanho\":250,\"totalGasto\":0,\"dancasRealizadas\":0,\"saltosMortaisRealizados\":0}\n");

    // Replaces the save that the first command wrote with text that is no save at all.
    std::ofstream(data.path() / "saveData.json") << "not the game's file";
    Result bad = runZav("save show" + dir());
    EXPECT_EQ(bad.code, 1);
    // Only the start of the message is fixed; the path and the reason after it are left open.
    EXPECT_EQ(bad.out.rfind("error: cannot read save file ", 0), 0u) << bad.out;

    // "carteria" is a misspelling and not one of the five keys shown above, so the command must
    // fail and not drop it quietly.
    Result typo = runZav("save write '{\"carteria\":1}'" + dir());
    EXPECT_EQ(typo.code, 1);
    EXPECT_EQ(typo.out.rfind("error: ", 0), 0u) << typo.out;
}

// The menu's balance is the saved one from the first frame, before any scene with a wallet of
// its own has run.
TEST_F(CliTest, TheMenuShowsTheSavedBalance) {
    // Stops the test here if the save was not written, as the balance below would then say
    // nothing.
    ASSERT_EQ(runZav("save write '{\"carteira\":150,\"totalGanho\":250}'" + dir()).code, 0);
    // The run lasts a single frame and the script prints in that frame, so a balance filled in
    // later would be missed.
    Result r = runZav("run content/scenes/menu.json --frames 1 --script " + file("saldo.txt", "frame 1 print Canvas/Saldo TextLabel.text\n") + dir());
    EXPECT_EQ(r.code, 0) << r.out;
    // The leading line break ties the match to the start of a line, so the text cannot be found
    // inside a longer one.
    EXPECT_NE(r.out.find("\nCanvas/Saldo TextLabel.text = $150\n"), std::string::npos) << r.out;
}

TEST_F(CliTest, TypesListsFieldsDefaultsStateAndOperations) {
    // Needs no data folder, as it only lists the registered types.
    Result r = runZav("types");
    EXPECT_EQ(r.code, 0);
    // Searching for pieces of the list lets new types be added without touching this test. The
    // line break in front keeps a longer type name that ends in "Button" from matching.
    EXPECT_NE(r.out.find("\nButton (component)\n  interactable: bool = true\n  onClick: event\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  click()\n"), std::string::npos);
    EXPECT_NE(r.out.find("  position: vector3, read-only\n"), std::string::npos);
    // A record's kind names the record, whichever registered first.
    EXPECT_NE(r.out.find("\n  characters: list of record AtivarAI.CharacterData = []\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  clips: list of record AnimationClip = []\n"), std::string::npos);
    EXPECT_NE(r.out.find("SceneObject (the object itself, for bindings and call)\n  setActive(bool)\n"), std::string::npos);
}

TEST_F(CliTest, PlayHeadlessRunsTheFirstSceneAndEndsWithASummary) {
    Result r = runZav("play --headless --seconds 1" + dir());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.rfind("info: playing headless (--headless)\n", 0), 0u) << r.out;
    // One second at 60 steps per second gives 60 frames. Looking from the end finds the last
    // summary, and the text after "time=1" is left open.
    size_t last = r.out.rfind("\nsummary: frames=60 time=1");
    EXPECT_NE(last, std::string::npos) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
}

// A stored language reaches the fixed captions of the playing scenes, those inside their templates'
// copies included, while the figures the game writes itself stay as the game wrote them.
TEST_F(CliTest, TheStoredLanguageShowsInTheCaptionsOfThePlayingScenes) {
    // The expected lines of each scene for one stored language.
    struct Case {
        int locale;
        std::string city, driving, vehicles;
    };
    // Locale 1 is English here and 2 is Spanish. The wallet's caption changes from "Wallet" to
    // "Cartera", while the figure beside it reads "$ 0" in both.
    const Case cases[] = {
        {1,
         "Canvas/HUD/RotuloCarteira TextLabel.text = Wallet\n"
         "Canvas/HUD/Carteira TextLabel.text = $ 0\n"
         "Canvas/Loja/Capacete Button.label = Helmet  $ 100\n"
         "CanvasEntrarSair/EntrarSair Button.label = Get on/off\n"
         "CanvasVestiario/RoupaPadrao Button.label = Default outfit\n"
         "CanvasMultidao/Retorno/VoltarInicio Button.label = Back to start\n",
         "MenuCarretas/Selecionar Button.label = Hitch this one\n", "Canvas/Titulo TextLabel.text = Choose a vehicle\n"},
        {2,
         "Canvas/HUD/RotuloCarteira TextLabel.text = Cartera\n"
         "Canvas/HUD/Carteira TextLabel.text = $ 0\n"
         "Canvas/Loja/Capacete Button.label = Casco  $ 100\n"
         "CanvasEntrarSair/EntrarSair Button.label = Subir/Bajar\n"
         "CanvasVestiario/RoupaPadrao Button.label = Ropa original\n"
         "CanvasMultidao/Retorno/VoltarInicio Button.label = Volver al inicio\n",
         "MenuCarretas/Selecionar Button.label = Enganchar este\n", "Canvas/Titulo TextLabel.text = Elige el vehículo\n"},
    };
    // The prints are in the same order as the expected lines above, and both have to be changed
    // together.
    const std::string city = file("city.txt",
                                  "frame 2 print Canvas/HUD/RotuloCarteira TextLabel.text\n"
                                  "frame 2 print Canvas/HUD/Carteira TextLabel.text\n"
                                  "frame 2 print Canvas/Loja/Capacete Button.label\n"
                                  "frame 2 print CanvasEntrarSair/EntrarSair Button.label\n"
                                  "frame 2 print CanvasVestiario/RoupaPadrao Button.label\n"
                                  "frame 2 print CanvasMultidao/Retorno/VoltarInicio Button.label\n");
    const std::string driving = file("driving.txt", "frame 2 print MenuCarretas/Selecionar Button.label\n");
    const std::string vehicles = file("vehicles.txt", "frame 2 print Canvas/Titulo TextLabel.text\n");
    // Only the printed lines: the scenes' own notices are not what this looks at.
    auto printed = [](const std::string& out) {
        std::string lines;
        // `end` is the next line break, or the end of the text when the last line has none. In
        // that case `at` moves past the size and the loop stops.
        for (size_t at = 0, end; at < out.size(); at = end + 1) {
            end = out.find('\n', at);
            if (end == std::string::npos) end = out.size();
            std::string line = out.substr(at, end - at);
            // Printed values look like "path field = value". A notice such as "info: ..." has a
            // colon and a space and is dropped even when it contains " = ", and the summary writes
            // "frames=2" without spaces.
            if (line.find(" = ") != std::string::npos && line.find(": ") == std::string::npos) lines += line + "\n";
        }
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Called for the file alone, the returned path is not needed. It replaces the preferences
        // of the case before, so each pass starts from its own language.
        file("preferences.json", "{\"Localekey\":{\"int\":" + std::to_string(c.locale) + "}}");
        Result a = runZav("play --headless --scene city --frames 2 --script " + city + dir());
        EXPECT_EQ(a.code, 0) << a.out;
        EXPECT_EQ(printed(a.out), c.city) << a.out;
        Result b = runZav("play --headless --scene conducao --frames 2 --script " + driving + dir());
        EXPECT_EQ(b.code, 0) << b.out;
        EXPECT_EQ(printed(b.out), c.driving) << b.out;
        Result v = runZav("play --headless --scene veiculos --frames 2 --script " + vehicles + dir());
        EXPECT_EQ(v.code, 0) << v.out;
        EXPECT_EQ(printed(v.out), c.vehicles) << v.out;
    }
}

// Each setting of the options panel, set in one run of the program and read in the next.
TEST_F(CliTest, TheOptionsOutliveARestartOfTheProgramAndQuitEndsTheRunWell) {
    // Each click changes one setting, and the spaced times keep them in sequence. The print at 5
    // seconds lies after the quit at 1 second and is there to prove that it is not reached.
    const std::string set = file("set.txt",
                                 "at 0.2 click Canvas/Painel/Opcoes\n"
                                 "at 0.3 click Canvas/PainelOpcoes/Qualidade/Ultra\n"
                                 "at 0.4 click Canvas/PainelOpcoes/Sombras/Alternar\n"
                                 "at 0.5 click Canvas/PainelOpcoes/Idioma/Espanhol\n"
                                 "at 0.6 click Canvas/PainelOpcoes/VolumeEfeitos/Menos\n"
                                 "at 0.7 click Canvas/PainelOpcoes/VolumeMusica/Menos\n"
                                 "at 0.8 click Canvas/PainelOpcoes/VolumeMusica/Menos\n"
                                 "at 1 click Canvas/PainelOpcoes/Sair\n"
                                 "at 5 print Canvas/PainelOpcoes active\n");
    // No length is given, so the quit has to end the run.
    Result a = runZav("play --headless --script " + set + dir());
    EXPECT_EQ(a.code, 0) << a.out;
    // Quitting at 1 second with 60 steps per second leaves 60 frames.
    EXPECT_NE(a.out.find("\nsummary: frames=60 "), std::string::npos) << a.out;  // the quit ends it at once
    EXPECT_EQ(a.out.find("PainelOpcoes active"), std::string::npos) << a.out;

    const std::string read = file("read.txt",
                                  "frame 2 print Configuracoes QualitySettingsManager.currentQualityLevel\n"
                                  "frame 2 print Configuracoes QualitySettingsManager.shadowsEnabled\n"
                                  "frame 2 print Canvas/PainelOpcoes/Sombras/Sol active\n"
                                  "frame 2 print Canvas/Painel/Jogar Button.label\n"
                                  "frame 2 print Configuracoes VolumeSettings.effects\n"
                                  "frame 2 print Configuracoes VolumeSettings.music\n"
                                  "frame 2 print Canvas/PainelOpcoes/VolumeMusica/Valor TextLabel.text\n");
    // A new process with the same data folder, so these values can only come from what the first
    // run stored there.
    Result b = runZav("play --headless --frames 2 --script " + read + dir());
    EXPECT_EQ(b.code, 0) << b.out;
    // One click lowered the effects to 0.9 and two lowered the music to 0.8, a tenth each, which
    // the panel shows as 80%. "Jugar" is the Spanish caption of the play button. Two frames of a
    // sixtieth of a second make 0.033. The warning about a missing save shows that changing
    // options writes no game save.
    EXPECT_EQ(b.out,
              "info: playing headless (--headless)\n"
              "warning: Nenhum arquivo de salvamento encontrado.\n"
              "info: Nenhum dado salvo encontrado. Usando valores padrão.\n"
              "Configuracoes QualitySettingsManager.currentQualityLevel = 5\n"
              "Configuracoes QualitySettingsManager.shadowsEnabled = true\n"
              "Canvas/PainelOpcoes/Sombras/Sol active = true\n"
              "Canvas/Painel/Jogar Button.label = Jugar\n"
              "Configuracoes VolumeSettings.effects = 0.9\n"
              "Configuracoes VolumeSettings.music = 0.8\n"
              "Canvas/PainelOpcoes/VolumeMusica/Valor TextLabel.text = 80%\n"
              "summary: frames=2 time=0.033 coins=0\n");
}

TEST_F(CliTest, PlayStartsAtTheNamedScene) {
    Result r = runZav("play --headless --scene praia --frames 1" + dir());
    EXPECT_EQ(r.code, 1);
    // The message lists the project's scenes in order, so adding or renaming one changes this text
    // too.
    EXPECT_EQ(r.out, "error: --scene: no scene named \"praia\" in the project (city, menu, track, veiculos, conducao)\n");
    Result city = runZav("play --headless --scene city --frames 2 --script " + file("c.txt", "frame 2 print ManagerCoin ManagerCoin.carteira\n") + dir());
    EXPECT_EQ(city.code, 0) << city.out;
    EXPECT_NE(city.out.find("ManagerCoin ManagerCoin.carteira = 0\n"), std::string::npos) << city.out;
}

// Started from another working folder, the program still finds every file the city names.
TEST_F(CliTest, PlayFromAnotherFolderFindsTheCitysContent) {
    // The second argument makes the temporary data folder the working folder, where a path
    // relative to the source tree leads nowhere.
    Result r = runZav("play --headless --scene city --frames 3" + dir(), data.path().string());
    EXPECT_EQ(r.code, 0) << r.out;
    // Catches a file that was reported as unreadable although the run still ended with 0.
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
}

// Every scene a player rides or drives in has the pause panel, and its "Menu principal" goes back
// to the menu, running again.
TEST_F(CliTest, EveryPlayingScenePausesAndGoesBackToTheMenu) {
    // The pause is clicked in frame 2 and read in frame 3, and the menu button is clicked in frame
    // 4. Frame 8 leaves several frames for the change of scene before the title is read.
    const std::string script = file("pause.txt",
                                    "frame 2 click CanvasPausa/BotaoPausa\n"
                                    "frame 3 print CanvasPausa/PainelPausa active\n"
                                    "frame 3 print CanvasPausa MenuControl.GameIsPaused\n"
                                    "frame 4 click CanvasPausa/PainelPausa/Menu\n"
                                    "frame 8 print Canvas/Titulo TextLabel.text\n");
    // The "veiculos" scene has an object at Canvas/Titulo as well, with another text, so reading
    // "Zav" there shows that the menu has really replaced it.
    for (const char* scene : {"city", "conducao", "veiculos", "track"}) {
        SCOPED_TRACE(scene);
        Result r = runZav(std::string("play --headless --frames 9 --scene ") + scene + " --script " + script + dir());
        EXPECT_EQ(r.code, 0) << r.out;
        std::string printed;  // the script's lines, without the scenes' own notices
        for (size_t at = 0, end; at < r.out.size(); at = end + 1) {
            // A search without a result gives the largest possible value, so the smaller of the
            // two is the end of the text for a last line without a line break.
            end = std::min(r.out.find('\n', at), r.out.size());
            if (std::string line = r.out.substr(at, end - at); line.find(" = ") != std::string::npos) printed += line + "\n";
        }
        // The first two lines show the pause taking effect. The third needs a running script after
        // the scene change, so it also shows that the game did not stay stopped.
        EXPECT_EQ(printed,
                  "CanvasPausa/PainelPausa active = true\n"
                  "CanvasPausa MenuControl.GameIsPaused = true\n"
                  "Canvas/Titulo TextLabel.text = Zav\n")
            << r.out;
    }
}
