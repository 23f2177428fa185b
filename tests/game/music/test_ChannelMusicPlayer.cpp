/*
 * Drives a ChannelMusicPlayer through picking, pausing, ending, failing, cancelling and quitting,
 * and checks the log, the button's icon and the sound channel after each. The fixture queues the
 * picker's answer, calls the player as a button would and then steps frames, since the answer and
 * the icon's refresh arrive with the frames. The tracks are real encoded files, so positions and
 * ends follow from their true lengths. The count of running streams shows whether tracks left
 * behind were given back.
 */
#include "game/music/ChannelMusicPlayer.h"

#include <gtest/gtest.h>

#include "game/music/MusicFixture.h"

namespace zav {
namespace {

class ChannelMusicPlayerTest : public test::MusicFixture {
protected:
    // The button and both icons are set before the first frame, so the player already has them
    // when it first runs.
    ChannelMusicPlayerTest() {
        player = &world.createObject("Music").addComponent<ChannelMusicPlayer>();
        player->playPauseButton = button;
        player->playIcon = "sprites/play.png";
        player->pauseIcon = "sprites/pause.png";
        frames(1);
    }
    // The answer has to be queued before the picker opens; the two frames then let it arrive and
    // the first track start.
    void pickAndPlay(std::vector<std::string> paths) {
        pick(std::move(paths));
        player->OpenFilePicker();
        frames(2);
    }
    // Starts from -1, which no real position equals, so a channel that reports nothing can be told
    // from one at its start.
    double position() {
        double at = -1;
        player->currentChannel.position(at);
        return at;
    }
    // A channel that writes no answer counts as not playing.
    bool channelPlaying() {
        bool playing = false;
        player->currentChannel.isPlaying(playing);
        return playing;
    }
    ChannelMusicPlayer* player;
};

TEST_F(ChannelMusicPlayerTest, PickingPlaysTheFirstTrackAtOnce) {
    std::vector<std::string> paths = {track("um dois/faixa #1 ção.mp3", 1.0), track("b.ogg", 1.0)};
    pickAndPlay(paths);
    // The whole log is compared, so an extra message or a different order fails too.
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Total de 2 músicas selecionadas.", "Carregando música: " + paths[0]}));
    EXPECT_TRUE(channelPlaying());
    EXPECT_TRUE(player->isPlaying);
    EXPECT_EQ(button->image, "sprites/pause.png");
    EXPECT_EQ(sound::runningStreams(), 1);
}

TEST_F(ChannelMusicPlayerTest, APausedChannelResumesWhereItPaused) {
    pickAndPlay({track("a.mp3", 2.0)});
    frames(30);
    player->PlayPause();
    EXPECT_FALSE(player->isPlaying);
    EXPECT_EQ(button->image, "sprites/play.png");
    const double at = position();
    frames(30);
    // Exact equality is meant: half a second of frames must not move a paused channel at all.
    EXPECT_EQ(position(), at);
    EXPECT_EQ(button->image, "sprites/play.png");  // the frame's look agrees
    player->PlayPause();
    EXPECT_TRUE(player->isPlaying);
    frames(1);
    EXPECT_EQ(button->image, "sprites/pause.png");
    // One frame after resuming, the position is one frame further on. A restart from 0 would read
    // about 0.017 instead, far from the half second already played.
    EXPECT_NEAR(position(), at + 1.0 / 60, 1e-3);
}

// After a track ends only the icon changes; play/pause then plays the same track again from
// its start, and next and previous wrap round the playlist, always playing.
TEST_F(ChannelMusicPlayerTest, AnEndedTrackShowsPlayAndNothingAdvances) {
    std::vector<std::string> paths = {track("1.mp3", 0.5), track("2.wav", 0.5), track("3.flac", 0.5)};
    pickAndPlay(paths);
    // 40 frames at 60 per second are about 0.67 s, enough to outlast the 0.5 s track.
    frames(40);
    EXPECT_FALSE(channelPlaying());
    EXPECT_EQ(button->image, "sprites/play.png");
    EXPECT_EQ(player->currentTrackIndex, 0);
    EXPECT_TRUE(player->isPlaying);  // written, never read, by the player itself
    log.clear();
    player->PlayPause();
    EXPECT_EQ(logTexts(), std::vector<std::string>{"Carregando música: " + paths[0]});
    frames(1);
    EXPECT_TRUE(channelPlaying());
    EXPECT_LT(position(), 0.05);

    player->PreviousTrack();
    // Back from index 0 wraps to 2, the last of three; the next step forward wraps to 0 again.
    EXPECT_EQ(player->currentTrackIndex, 2);
    player->NextTrack();
    EXPECT_EQ(player->currentTrackIndex, 0);
    frames(1);
    EXPECT_TRUE(channelPlaying());
    EXPECT_EQ(sound::runningStreams(), 1);  // the tracks left behind were released and joined
}

TEST_F(ChannelMusicPlayerTest, AFileThatIsNotAudioGivesTheResultsName) {
    std::string notes = text("notes.mp3", "my notes\n");
    pickAndPlay({notes});
    EXPECT_EQ(log.lines().back().level, LogLevel::Error);
    EXPECT_EQ(log.lines().back().text, std::string("Erro ao carregar áudio: ") + sound::resultName(sound::Result::Format));
    EXPECT_EQ(button->image, "sprites/play.png");
    // A failed load leaves neither a channel nor a sound behind.
    EXPECT_FALSE(player->currentChannel.hasHandle());
    EXPECT_FALSE(player->currentSound.hasHandle());
}

TEST_F(ChannelMusicPlayerTest, CancellingSaysNothingAndKeepsTheTrackPlaying) {
    pickAndPlay({track("a.mp3", 2.0)});
    log.clear();
    pick(std::nullopt);
    player->OpenFilePicker();
    frames(2);
    EXPECT_TRUE(logTexts().empty());
    // Cancelling empties the playlist, yet the channel already started goes on by itself.
    EXPECT_TRUE(player->musicPaths.empty());
    EXPECT_TRUE(channelPlaying());
}

// At quit the player stops its track and gives back its own share of the core system:
// another user's share still plays.
TEST_F(ChannelMusicPlayerTest, QuittingJoinsTheStreamAndLeavesOtherUsersTheirShare) {
    pickAndPlay({track("a.mp3", 2.0)});
    // Taken before the quit, so the player's share is not the last one and the core system must
    // outlive it.
    sound::CoreSystem other = sound::CoreSystem::acquire();
    world.quit();
    EXPECT_FALSE(player->currentChannel.hasHandle());
    EXPECT_EQ(sound::runningStreams(), 0);
    sound::Sound s;
    // Creating a sound after the quit proves that the remaining share still works; releasing that
    // share must then bring the stream count back to 0.
    EXPECT_EQ(other.createSound(track("b.mp3", 0.5), sound::kStream | sound::kLoopOff, s), sound::Result::Ok);
    EXPECT_EQ(other.release(), sound::Result::Ok);
    EXPECT_EQ(sound::runningStreams(), 0);
}

}  // namespace
}  // namespace zav
