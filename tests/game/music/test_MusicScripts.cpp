// The music panels of the bundled scenes, played by `zav run` with a script that picks files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <sys/wait.h>

#include "platform/audio/EncodedAudio.h"
#include "support/TempFolder.h"

namespace zav {
namespace {

// Runs the real binary through a shell and returns all it printed. The shell first moves to the
// source folder because the scene paths are relative to it, and 2>&1 merges errors into the same
// text so their order can be compared. The scene goes in unquoted, so it must be a plain path. If
// the shell cannot be started the result is empty, and the callers' searches fail.
std::string run(const std::string& scene, const std::filesystem::path& script, const std::filesystem::path& data) {
    std::string cmd = "cd " + test::shellQuoted(ZAV_SOURCE_DIR) + " && " + test::shellQuoted(ZAV_BINARY) + " run " + scene +
                      " --seconds 5 --script " + test::shellQuoted(script.string()) + " --data-dir " + test::shellQuoted(data.string()) +
                      " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (p) pclose(p);
    return out;
}

// The added newline ties the match to the end of a line, so "length: 1}" must close it. The start
// is left free: text before the match is accepted.
bool has(const std::string& out, const std::string& line) { return out.find(line + "\n") != std::string::npos; }

// Two playable tracks of 1 and 2 seconds and a text file named .mp3 that cannot be decoded. The
// first path holds spaces, accents and '#', to show that such a path survives the script, the
// picker and the loader.
class MusicScripts : public ::testing::Test {
protected:
    MusicScripts() {
        std::filesystem::create_directories(dir.path() / "minhas músicas");
        first = (dir.path() / "minhas músicas" / "faixa #1 ção.mp3").string();
        second = (dir.path() / "b.wav").string();
        broken = (dir.path() / "falso.mp3").string();
        test::encodeTone(first, 1.0);
        test::encodeTone(second, 2.0);
        std::ofstream(broken) << "texto\n";
    }
    // Each call overwrites the same s.txt, so only the latest script exists.
    std::filesystem::path script(const std::string& text) {
        std::ofstream(dir.path() / "s.txt") << text;
        return dir.path() / "s.txt";
    }
    // Without the quotes, the spaces in the first track's path would split it into several
    // arguments of pick.
    static std::string q(const std::string& path) { return "\"" + path + "\""; }
    test::TempFolder dir, data;
    std::string first, second, broken;
};

TEST_F(MusicScripts, TheCityPanelLoadsPlaysAndMovesOn) {
    // The pick line stands before the click of the same moment so that an answer is waiting. Play
    // is pressed at 0.5, so the 1 s track ends near 1.5 and the second is loaded by 1.7. That one
    // lasts 2 s and ends near 3.5, so by 3.8 the player has reached the broken file at index 2 and
    // stayed there.
    auto s = script("at 0.1 pick " + q(first) + " " + q(second) + " " + q(broken) +
                    "\n"
                    "at 0.1 click Canvas/Musica/Escolher\n"
                    "at 0.3 print Canvas/Musica AudioSource.clip\n"
                    "at 0.3 print Canvas/Musica/PlayPause Button.image\n"
                    "at 0.5 click Canvas/Musica/PlayPause\n"
                    "at 1.7 print Canvas/Musica AudioSource.clip\n"
                    "at 3.8 print Canvas/Musica MusicPlayer.currentTrackIndex\n"
                    "at 4 pick cancel\n"
                    "at 4 click Canvas/Musica/Escolher\n");
    std::string out = run("content/scenes/city.json", s, data.path());
    EXPECT_TRUE(has(out, "info: Total de 3 músicas selecionadas.")) << out;
    EXPECT_TRUE(has(out, "Canvas/Musica AudioSource.clip = {file: " + first + ", length: 1}")) << out;
    EXPECT_TRUE(has(out, "Canvas/Musica/PlayPause Button.image = sprites/play.png")) << out;
    EXPECT_TRUE(has(out, "Canvas/Musica AudioSource.clip = {file: " + second + ", length: 2}")) << out;
    // A plain search, not has(), because the reason follows the path on the same line.
    EXPECT_NE(out.find("error: Erro ao carregar a música: " + broken), std::string::npos) << out;
    EXPECT_TRUE(has(out, "Canvas/Musica MusicPlayer.currentTrackIndex = 2")) << out;
    EXPECT_TRUE(has(out, "info: Seleção de arquivos cancelada.")) << out;
    EXPECT_EQ(run("content/scenes/city.json", s, data.path()), out);  // the same bytes again
}

TEST_F(MusicScripts, TheDrivingPanelPlaysAtOnceAndStopsAtTheEnd) {
    // This panel plays without a press: the 1 s track starts just after 0.1, still shows the pause
    // icon at 0.5 and has ended by 1.5. The click at 1.6 then asks for the broken file.
    auto s = script("at 0.1 pick " + q(first) + " " + q(broken) +
                    "\n"
                    "at 0.1 click MenuCarretas/Musica/Escolher\n"
                    "at 0.5 print MenuCarretas/Musica/PlayPause Button.image\n"
                    "at 1.5 print MenuCarretas/Musica/PlayPause Button.image\n"
                    "at 1.6 click MenuCarretas/Musica/Proxima\n");
    std::string out = run("content/scenes/conducao.json", s, data.path());
    // Both messages are searched as one text, so nothing may be printed between them; the two icon
    // lines below are tied together the same way.
    EXPECT_NE(out.find("info: Total de 2 músicas selecionadas.\ninfo: Carregando música: " + first + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Button.image = sprites/pause.png\nMenuCarretas/Musica/PlayPause Button.image = sprites/play.png\n"), std::string::npos) << out;
    EXPECT_TRUE(has(out, "error: Erro ao carregar áudio: unsupported or broken audio format")) << out;
    EXPECT_EQ(run("content/scenes/conducao.json", s, data.path()), out);
}

}  // namespace
}  // namespace zav
