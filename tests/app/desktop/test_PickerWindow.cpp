// The desktop's file picker: the list (what is shown, in which order, what picking gives),
// where it starts, how its answer reaches the game, and the real window played with
// mouse and keyboard events.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "DesktopFixture.h"
#include "app/cli/Runner.h"
#include "app/desktop/Commands.h"
#include "app/desktop/Player.h"
#include "app/desktop/PickerWindow.h"
#include "engine/core/Component.h"
#include "engine/scene/Project.h"
#include "game/music/MusicPlayer.h"
#include "platform/audio/EncodedAudio.h"

namespace zav::test {

namespace fs = std::filesystem;
using desktop::FileList;
using desktop::PickerWindow;

namespace {

void touch(const fs::path& p) { std::ofstream(p) << "x"; }

std::vector<std::string> shown(const FileList& list) {
    std::vector<std::string> out;
    for (const FileList::Entry& e : list.entries()) out.push_back(e.shown);
    return out;
}

// Sets an environment variable for one scope.
struct ScopedEnv {
    std::string name;
    std::optional<std::string> old;
    ScopedEnv(std::string n, const std::string& value) : name(std::move(n)) {
        if (const char* v = std::getenv(name.c_str())) old = v;
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old) setenv(name.c_str(), old->c_str(), 1);
        else unsetenv(name.c_str());
    }
};

struct Asker : Component {
    std::vector<picker::Answer> answers;
    void ask(bool multiple = true) {
        picker::FilePicker::of(world()).pickFiles(*this, {"audio/*"}, multiple, [this](picker::Answer a) { answers.push_back(std::move(a)); });
    }
};

SDL_Event keyDown(SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    return e;
}

}  // namespace

// Folders first, then the audio files by extension (any case), each part in natural
// order; hidden names, other files, a FIFO named like a track and dangling links are
// left out; a link to a folder is a folder, a folder named like a track too.
TEST(FileList, ShowsFoldersThenAudioFilesInNaturalOrder) {
    TempFolder dir;
    for (const char* f : {"Rock", "ambient", ".git", "album.mp3"}) fs::create_directory(dir / f);
    for (const char* f : {"b.MP3", "faixa 10.ogg", "faixa 2.ogg", "a.wav", "c.flac", "d.opus", "notes.txt", "cover.jpg", ".hidden.mp3",
                          "noext", "faixa #1 ção.mp3", "100%.wav", "a##b.ogg"})
        touch(dir / f);
    ASSERT_EQ(::mkfifo((dir / "pipe.mp3").c_str(), 0600), 0);
    fs::create_directory_symlink(dir / "Rock", dir / "link");
    fs::create_symlink(dir / "missing.mp3", dir / "dangling.mp3");

    FileList list;
    ASSERT_TRUE(list.open(dir.path() / "Rock" / ".." / ""));
    EXPECT_EQ(list.folder(), dir.path());
    EXPECT_EQ(shown(list), (std::vector<std::string>{"album.mp3/", "ambient/", "link/", "Rock/", "100%.wav", "a##b.ogg", "a.wav", "b.MP3",
                                                     "c.flac", "d.opus", "faixa #1 ção.mp3", "faixa 2.ogg", "faixa 10.ogg"}));
    EXPECT_EQ(list.fileCount(), 9u);

    // A narrower type narrows the list.
    FileList mp3({"audio/mpeg"});
    mp3.open(dir.path());
    EXPECT_EQ(mp3.fileCount(), 2u);  // b.MP3, faixa #1 ção.mp3
}

TEST(FileList, NaturalOrder) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"faixa 2", "faixa 10", true},  {"faixa 10", "faixa 2", false}, {"x9", "x10", true},      {"10", "9", false},
        {"a", "B", true},               {"B", "a", false},             {"Faixa 2", "faixa 2", true}, {"faixa 2", "Faixa 2", false},
        {"track 007", "track 7", true}, {"track 7", "track 007", false}, {"abc", "abcd", true},  {"abc", "abc", false},
        {"t99999999999999999999999", "t100000000000000000000000", true},
        {"Álbum", "Rock", true},        {"Rock", "Álbum", false},      {"ção", "cap", true},      {"ação", "acao", false},
        {"acao", "ação", true},         {"café", "cafeteira", true},   {"x\xff", "xz", false},
    };
    for (const Case& c : cases) EXPECT_EQ(desktop::naturalLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

// Clicks mark files (never folders); paths come in list order, byte for byte; walking
// clears the marks; one-file requests keep only the last click.
TEST(FileList, SelectionGivesThePathsInListOrder) {
    TempFolder dir;
    fs::create_directory(dir / "Pasta com espaço");
    for (const char* f : {"faixa #1 ção.mp3", "100%.wav", "b.ogg", "c.flac", "d.wav"}) touch(dir / "Pasta com espaço" / f);
    FileList list;
    list.open(dir.path());
    ASSERT_EQ(shown(list), std::vector<std::string>{"Pasta com espaço/"});
    list.click(0);
    EXPECT_EQ(list.selectedCount(), 0u);
    ASSERT_TRUE(list.enter(0));
    const fs::path in = dir.path() / "Pasta com espaço";
    ASSERT_EQ(shown(list), (std::vector<std::string>{"100%.wav", "b.ogg", "c.flac", "d.wav", "faixa #1 ção.mp3"}));

    list.click(4);
    list.click(0);
    list.click(2);
    list.click(2);  // unmarked again
    EXPECT_EQ(list.selectedPaths(), (std::vector<std::string>{(in / "100%.wav").string(), (in / "faixa #1 ção.mp3").string()}));
    list.click(1);
    list.click(3, true);  // Shift: 1 to 3
    EXPECT_EQ(list.selectedCount(), 5u);
    list.click(9);  // no such row
    EXPECT_EQ(list.selectedCount(), 5u);

    ASSERT_TRUE(list.up());
    EXPECT_EQ(list.folder(), dir.path());
    EXPECT_EQ(list.selectedCount(), 0u);
    list.enter(0);
    list.selectAll();
    EXPECT_EQ(list.selectedCount(), 5u);

    FileList one;
    one.multiple = false;
    one.open(in);
    one.click(1);
    one.click(3);
    one.click(0, true);
    one.selectAll();
    EXPECT_EQ(one.selectedPaths(), std::vector<std::string>{(in / "100%.wav").string()});

    FileList root;
    root.open("/");
    EXPECT_FALSE(root.canGoUp());
    EXPECT_FALSE(root.up());
    EXPECT_EQ(root.folder(), fs::path("/"));
}

// A folder that cannot be read shows why, lists nothing, and up still leads out.
TEST(FileList, AnUnreadableFolderCanBeLeft) {
    TempFolder dir;
    touch(dir / "a.mp3");
    FileList list;
    EXPECT_FALSE(list.open(dir.path() / "gone"));
    EXPECT_FALSE(list.error().empty());
    EXPECT_TRUE(list.entries().empty());
    EXPECT_TRUE(list.up());
    EXPECT_TRUE(list.error().empty());
    EXPECT_EQ(list.fileCount(), 1u);
}

// The music folder from the user's folder settings, else HOME/Music, else home.
TEST(PickerStart, MusicFolderThenHome) {
    struct Case {
        const char* settings;       // user-dirs.dirs, null: none
        std::vector<const char*> folders;  // made under home
        const char* expected;       // under home
        bool ownConfig = false;     // settings in a config folder of its own
    } cases[] = {
        {"# comment\nXDG_MUSIC_DIR=\"$HOME/Músicas\"\n", {"Músicas", "Music"}, "Músicas"},
        {"  XDG_MUSIC_DIR = \"$HOME/Minha \\\"música\\\"\"\n", {"Minha \"música\""}, "Minha \"música\""},
        {"XDG_MUSIC_DIR=\"$HOME/Músicas\"\n", {"Music"}, "Music"},            // the named folder is missing
        {"XDG_MUSIC_DIR=\"$HOMEX/a\"\nXDG_MUSIC_DIR=\"a\"\n", {"a", "Music"}, "Music"},  // only $HOME or an absolute path
        {"XDG_MUSIC_DIR=\"$HOME/\"\n", {"Music"}, ""},                         // the settings' "home itself"
        {nullptr, {}, ""},
        {"XDG_MUSIC_DIR=\"$HOME/Som\"\n", {"Som"}, "Som", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "(no settings)");
        TempFolder home, config;
        for (const char* f : c.folders) fs::create_directories(home / f);
        fs::path settings = c.ownConfig ? config.path() : home.path() / ".config";
        if (c.settings) {
            fs::create_directories(settings);
            std::ofstream(settings / "user-dirs.dirs") << c.settings;
        }
        fs::path expected = *c.expected ? home.path() / c.expected : home.path();
        EXPECT_EQ(desktop::startFolder(home.path().string(), c.ownConfig ? config.path().string() : ""), expected);
    }
    EXPECT_EQ(desktop::startFolder("", ""), fs::path("/"));
}

// The window through the world's picker: the answer comes in a later frame, never inside
// the call; Escape cancels; one request at a time; a queued answer goes first; nobody
// waiting closes the window.
class PickerAnswers : public TestWorld {
protected:
    PickerAnswers() {
        auto view = std::make_unique<PickerWindow>();
        window = view.get();
        picker::FilePicker::of(world).setView(std::move(view));
        for (const char* f : {"a.mp3", "b.ogg", "c.wav"}) touch(music / f);
        asker = &world.createObject("Musica").addComponent<Asker>();
    }
    void ask(bool multiple = true) {
        asker->ask(multiple);
        ASSERT_TRUE(window->isOpen());
        window->list().open(music.path());
    }
    TempFolder music;
    PickerWindow* window = nullptr;
    Asker* asker = nullptr;
};

TEST_F(PickerAnswers, ConfirmAndCancelReachTheGameInALaterFrame) {
    ask();
    frames(3);
    EXPECT_TRUE(asker->answers.empty());
    window->confirm();  // nothing marked: stays open
    EXPECT_TRUE(window->isOpen());
    window->list().click(2);
    window->list().click(0);
    window->confirm();
    EXPECT_FALSE(window->isOpen());
    EXPECT_TRUE(asker->answers.empty());
    frames(1);
    ASSERT_EQ(asker->answers.size(), 1u);
    EXPECT_EQ(asker->answers[0], (picker::Answer{{(music / "a.mp3").string(), (music / "c.wav").string()}}));

    asker->ask();
    EXPECT_EQ(window->list().folder(), music.path());  // where it was left
    EXPECT_TRUE(window->handle(keyDown(SDL_SCANCODE_ESCAPE), 1));
    EXPECT_FALSE(window->isOpen());
    EXPECT_FALSE(window->handle(keyDown(SDL_SCANCODE_ESCAPE), 1));  // closed: the game's again
    frames(1);
    ASSERT_EQ(asker->answers.size(), 2u);
    EXPECT_EQ(asker->answers[1], std::nullopt);
}

TEST_F(PickerAnswers, OneRequestAtATimeAndQueuedAnswersFirst) {
    ask();
    ask(false);  // the first is cancelled
    EXPECT_FALSE(window->list().multiple);
    window->list().click(1);
    window->list().click(2);
    window->confirm();
    frames(1);
    ASSERT_EQ(asker->answers.size(), 2u);
    EXPECT_EQ(asker->answers[0], std::nullopt);
    EXPECT_EQ(asker->answers[1], (picker::Answer{{(music / "c.wav").string()}}));

    picker::FilePicker::of(world).queueAnswer(picker::Answer{{"/x/a.mp3"}});
    asker->ask();
    EXPECT_FALSE(window->isOpen());
    frames(1);
    ASSERT_EQ(asker->answers.size(), 3u);
    EXPECT_EQ(asker->answers[2], (picker::Answer{{"/x/a.mp3"}}));
}

TEST_F(PickerAnswers, TheWindowClosesWhenTheAskerIsGone) {
    ask();
    world.destroy(asker->object());
    frames(1);
    EXPECT_FALSE(window->isOpen());
    EXPECT_FALSE(window->handle(keyDown(SDL_SCANCODE_RETURN), 1));
}

// The city's "Escolher" in a real window: the list covers the game and takes the mouse
// and keys; two rows clicked and "Open" give the player two tracks, Escape cancels, and
// the game sees none of those presses.
TEST_F(DesktopTest, TheCityPicksTracksFromTheWindow) {
    TempFolder home;
    fs::create_directories(home / "Music");
    ASSERT_TRUE(encodeTone(home / "Music" / "faixa 2.mp3", 1));
    ASSERT_TRUE(encodeTone(home / "Music" / "faixa 10.wav", 1));
    ASSERT_TRUE(encodeTone(home / "Music" / "faixa 3.ogg", 1));
    ScopedEnv h("HOME", home.path().string()), c("XDG_CONFIG_HOME", (home / "config").string());

    Project project = Project::load(sourceDir() / "content/project.json");
    open(1280, 720, &project);
    app->loadScene(project.scenes[0].file);
    std::vector<cli::ScriptCommand> seen;
    app->commands().onRun = [&](int64_t, const cli::ScriptCommand& cmd) { seen.push_back(cmd); };
    app->frame();
    const auto before = pixel(640, 360);

    auto escolher = [&] {
        cli::ScriptCommand click;
        click.kind = cli::CommandKind::Click;
        click.path = "Canvas/Musica/Escolher";
        app->input().commands().push_back(click);
        app->frame();
        app->frame();
        seen.clear();
    };
    auto clickAt = [&](float x, float y) {  // press and release within one frame
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
        SDL_PushEvent(&e);
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        for (int i = 0; i < 3; ++i) app->frame();
    };

    escolher();
    desktop::PickerWindow& picker = app->picker();
    ASSERT_TRUE(picker.isOpen());
    EXPECT_EQ(picker.list().folder(), home.path() / "Music");
    auto covered = pixel(640, 360);
    EXPECT_LT(covered[0] + covered[1] + covered[2], 120) << "the list's dark window over the city";
    EXPECT_NE(covered, before);

    const auto s = picker.spots();
    ASSERT_GT(s.rowPitch, 0);
    clickAt(s.rowX, s.firstRowY);                // faixa 2.mp3
    clickAt(s.rowX, s.firstRowY + 2 * s.rowPitch);  // faixa 10.wav
    EXPECT_EQ(picker.list().selectedCount(), 2u);
    clickAt(s.openX, s.openY);
    EXPECT_FALSE(picker.isOpen());
    EXPECT_TRUE(log.contains("Total de 2 músicas selecionadas."));
    auto* player = app->world().findFirst<MusicPlayer>(true);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->musicPaths,
              (std::vector<std::string>{(home / "Music" / "faixa 2.mp3").string(), (home / "Music" / "faixa 10.wav").string()}));

    escolher();
    ASSERT_TRUE(picker.isOpen());
    SDL_Event esc = keyDown(SDL_SCANCODE_ESCAPE);
    SDL_PushEvent(&esc);
    for (int i = 0; i < 3; ++i) app->frame();
    EXPECT_FALSE(picker.isOpen());
    EXPECT_TRUE(log.contains("Seleção de arquivos cancelada."));
    for (const cli::ScriptCommand& cmd : seen) ADD_FAILURE() << "the game saw " << desktop::formatCommand(cmd);
}

// A session where the person picks in the file list, cancels it, and leaves it open at the
// end, recorded: the replay headless gets each answer on the frame the live game got it and
// prints the same lines.
TEST_F(DesktopTest, ARecordingWithPicksInTheFileListReplaysHeadless) {
    TempFolder home, liveData, replayData;
    fs::create_directories(home / "Music");
    ASSERT_TRUE(encodeTone(home / "Music" / "faixa 2.mp3", 1));
    ASSERT_TRUE(encodeTone(home / "Music" / "faixa 3.ogg", 1));
    ScopedEnv h("HOME", home.path().string()), c("XDG_CONFIG_HOME", (home / "config").string());

    Project project = Project::load(sourceDir() / "content/project.json");
    const fs::path record = data.path() / "rec.txt";
    desktop::PlayerRun run;
    run.project = &project;
    run.scene = project.scenes[0].file;
    run.record = record;
    run.frames = 90;
    run.audio = false;
    run.pace = false;
    run.windowWidth = 640;
    run.windowHeight = 360;
    run.dataDir = liveData.path();
    auto push = [](const SDL_Event& e) {
        SDL_Event copy = e;
        SDL_PushEvent(&copy);
    };
    auto clickAt = [&](float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
        push(e);
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        push(e);
        e.type = SDL_MOUSEBUTTONUP;
        push(e);
    };
    run.beforeEachFrame = [&](desktop::App& app, int64_t frame) {
        if (frame == 10 || frame == 40 || frame == 70) {
            cli::ScriptCommand click;
            click.kind = cli::CommandKind::Click;
            click.path = "Canvas/Musica/Escolher";
            app.input().commands().push_back(click);
        }
        const desktop::PickerWindow::Spots& s = app.picker().spots();
        if (frame == 20) clickAt(s.rowX, s.firstRowY + s.rowPitch);  // faixa 3.ogg
        if (frame == 25) clickAt(s.openX, s.openY);
        if (frame == 50) push(keyDown(SDL_SCANCODE_ESCAPE));
    };
    std::vector<std::string> live;
    ASSERT_EQ(desktop::play(run, [&](std::string_view l) { live.emplace_back(l); }), 0);
    ASSERT_FALSE(live.empty());
    live.pop_back();  // the summary, with the real frames per second
    std::ifstream in(record);
    std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(recorded.find("frame 10 pick wait\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("pick \"" + (home / "Music" / "faixa 3.ogg").string() + "\"\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("pick cancel\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("frame 70 pick wait\n"), std::string::npos) << recorded;
    EXPECT_TRUE(std::find(live.begin(), live.end(), "info: Seleção de arquivos cancelada.") != live.end());

    int code = -1;
    std::vector<std::string> replay = replayHeadless(project, record, replayData.path(), code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(replay, live);
}

}  // namespace zav::test
