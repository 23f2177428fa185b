#include "game/music/MusicPlayer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "game/music/MusicFixture.h"

namespace zav {
namespace {

class MusicPlayerTest : public test::MusicFixture {
protected:
    MusicPlayerTest() {
        SceneObject& o = world.createObject("Music");
        source = &o.addComponent<AudioSource>();
        source->playWhenEnabled = false;
        player = &o.addComponent<MusicPlayer>();
        player->audioSource = source;
        player->playPauseButton = button;
        player->playIcon = "sprites/play.png";
        player->pauseIcon = "sprites/pause.png";
        frames(1);
    }
    // Picks `paths` and lets the answer and the first load arrive.
    void pickAndLoad(std::vector<std::string> paths) {
        pick(std::move(paths));
        player->OpenFilePicker();
        frames(3);
    }
    AudioSource* source;
    MusicPlayer* player;
};

TEST_F(MusicPlayerTest, PickingLoadsTheFirstTrackAndOnePressPlaysIt) {
    std::vector<std::string> paths = {track("a.mp3", 1.0), track("b.wav", 1.5), track("c.ogg", 2.0)};
    pick(paths);
    player->OpenFilePicker();
    EXPECT_FALSE(logged("Total de 3 músicas selecionadas."));  // never inside the call
    frames(3);
    EXPECT_TRUE(logged("Total de 3 músicas selecionadas."));
    EXPECT_EQ(player->musicPaths, paths);
    EXPECT_EQ(source->clip.file, paths[0]);
    EXPECT_NEAR(source->clip.length, 1.0f, 1e-4f);  // the decoded length
    EXPECT_EQ(button->image, "sprites/play.png");
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(player->isPlaying);

    player->PlayPause();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(button->image, "sprites/pause.png");
    frames(30);
    player->PlayPause();  // pause
    EXPECT_TRUE(source->isPaused());
    EXPECT_EQ(button->image, "sprites/play.png");
    const float at = source->time();
    frames(30);
    EXPECT_EQ(player->currentTrackIndex, 0);  // a paused track never advances
    player->PlayPause();  // resumes where it paused
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), at);
}

// The path after "file://" is taken byte for byte: a URL reader would cut "faixa #1 ção.mp3"
// at '#' (and load the decoy "faixa "), decode "%41" or stop at '?'.
TEST_F(MusicPlayerTest, ThePickedPathIsLoadedExactlyAsGiven) {
    track("minhas músicas/A.mp3", 3.0);  // what a reader that decodes "%41" would load instead
    struct Case {
        const char* name;
        double seconds;
    };
    for (Case c : {Case{"minhas músicas/faixa #1 ção.mp3", 1.25}, Case{"minhas músicas/what?.mp3", 1.5},
                   Case{"minhas músicas/%41.mp3", 1.75}, Case{"minhas músicas/~tilde *.mp3", 0.5}}) {
        SCOPED_TRACE(c.name);
        std::string path = track(c.name, c.seconds);
        pickAndLoad({path});
        EXPECT_EQ(source->clip.file, path);
        EXPECT_NEAR(source->clip.length, c.seconds, 1e-4);
    }
}

// What the picker may hand over that is not a track: the error, the play icon, no clip,
// and the player stays on that track; play/pause then tries the same track again.
TEST_F(MusicPlayerTest, ATrackThatCannotLoadLeavesThePlayerOnIt) {
    ASSERT_EQ(::mkfifo((music.path() / "pipe.mp3").c_str(), 0600), 0);
    std::filesystem::create_directories(music.path() / "folder.mp3");
    // A WAV with a header and no samples: decodes to 0 frames.
    const char emptyWav[] = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0data\0\0\0\0";
    std::ofstream(music.path() / "silent.wav", std::ios::binary).write(emptyWav, sizeof emptyWav - 1);
    struct Case {
        std::string path;
        const char* because;
    };
    for (const Case& c : {Case{text("notes.mp3", "just some notes\n"), "not audio that can be decoded"},
                          Case{text("empty.mp3", ""), "not audio that can be decoded"},
                          Case{(music.path() / "silent.wav").string(), "no audio in it (0 frames)"},
                          Case{(music.path() / "folder.mp3").string(), "a folder, not a file"},
                          Case{(music.path() / "pipe.mp3").string(), "not a regular file"},
                          Case{(music.path() / "missing.mp3").string(), "No such file or directory"},
                          Case{"relative/track.mp3", "not an absolute path"}}) {
        SCOPED_TRACE(c.path);
        log.clear();
        std::string good = track("good.mp3", 1.0);
        pickAndLoad({good, c.path});
        player->PlayPause();
        player->NextTrack();  // playing: the bad track is asked to play
        frames(2);
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[1].level, LogLevel::Error);
        EXPECT_EQ(log.lines()[1].text.rfind("Erro ao carregar a música: ", 0), 0u) << log.lines()[1].text;
        EXPECT_NE(log.lines()[1].text.find(c.because), std::string::npos) << log.lines()[1].text;
        EXPECT_EQ(player->currentTrackIndex, 1);
        EXPECT_TRUE(source->clip.empty());
        EXPECT_FALSE(player->isPlaying);
        EXPECT_EQ(button->image, "sprites/play.png");
        frames(60);
        EXPECT_EQ(player->currentTrackIndex, 1);  // it does not move on by itself
        player->PlayPause();                      // no clip: the same track's load again
        frames(2);
        EXPECT_EQ(log.lines().size(), 3u);
        EXPECT_EQ(player->currentTrackIndex, 1);
    }
}

TEST_F(MusicPlayerTest, CancellingLeavesAnEmptyPlaylistOnWhichTheButtonsDoNothing) {
    for (bool queued : {true, false}) {  // cancelled, or no answer at all
        SCOPED_TRACE(queued);
        log.clear();
        if (queued) pick(std::nullopt);
        player->OpenFilePicker();
        frames(2);
        EXPECT_EQ(logTexts(), std::vector<std::string>{"Seleção de arquivos cancelada."});
        EXPECT_TRUE(player->musicPaths.empty());
        player->NextTrack();
        player->PreviousTrack();
        player->PlayPause();
        frames(2);
        EXPECT_EQ(logTexts().size(), 1u);
        EXPECT_TRUE(source->clip.empty());
        EXPECT_EQ(player->currentTrackIndex, 0);
    }
}

TEST_F(MusicPlayerTest, ThePlaylistWrapsAndAPlayingTrackMovesOnWhenItEnds) {
    std::vector<std::string> paths = {track("1.mp3", 0.5), track("2.mp3", 0.75), track("3.mp3", 1.0)};
    pickAndLoad(paths);
    player->PreviousTrack();  // the first goes to the last
    frames(2);
    EXPECT_EQ(player->currentTrackIndex, 2);
    EXPECT_EQ(source->clip.file, paths[2]);
    player->NextTrack();  // the last goes to the first
    frames(2);
    EXPECT_EQ(player->currentTrackIndex, 0);
    EXPECT_FALSE(source->isPlaying());  // loaded, not played

    player->PlayPause();
    frames(36);  // the first (0.5 s) has ended: the second loads and plays
    EXPECT_EQ(player->currentTrackIndex, 1);
    EXPECT_EQ(source->clip.file, paths[1]);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(button->image, "sprites/pause.png");
}

// Loads that overlap: the newest wins, the older one changes nothing when it finishes, and
// the newest plays when the one it replaced was to play (next, next while playing).
TEST_F(MusicPlayerTest, OverlappingLoadsLeaveTheNewestTrack) {
    std::vector<std::string> paths = {track("1.mp3", 0.5), track("2.mp3", 0.75), track("3.mp3", 1.0)};
    pickAndLoad(paths);
    player->PlayPause();
    player->NextTrack();
    player->NextTrack();
    frames(3);
    EXPECT_EQ(player->currentTrackIndex, 2);
    EXPECT_EQ(source->clip.file, paths[2]);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(player->isPlaying);
}

TEST_F(MusicPlayerTest, AnAnswerForAPlayerThatIsGoneIsDropped) {
    pick(std::vector<std::string>{track("1.mp3", 0.5)});
    player->OpenFilePicker();
    world.destroy(*player);
    frames(3);
    EXPECT_TRUE(logTexts().empty());
    EXPECT_TRUE(source->clip.empty());
}

}  // namespace
}  // namespace zav
