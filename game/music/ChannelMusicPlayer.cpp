/*
 * Streams a picked list of files one track at a time. The picker callback and the next and
 * previous buttons settle an index and hand its path to PlayTrack, which ends the old track before
 * it creates the new sound and channel; PlayPause toggles a live channel or starts the current
 * track again. onUpdate services the sound system and sets the icon from the channel's own state.
 * The core system is acquired at the start, before a track can play, and shutDown gives it back.
 */
#include "game/music/ChannelMusicPlayer.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "platform/picker/FilePicker.h"

namespace zav {

void ChannelMusicPlayer::show(const std::string& icon) {
    if (Button* b = playPauseButton.get()) b->image = icon;
}

void ChannelMusicPlayer::onStarted() { channelSystem = sound::CoreSystem::acquire(); }

void ChannelMusicPlayer::OpenFilePicker() {
    // The list is emptied before the picker opens, so a cancelled pick leaves no playlist and the
    // next and previous buttons do nothing. A track already sounding goes on until PlayTrack
    // replaces it.
    musicPaths.clear();
    currentTrackIndex = 0;
    picker::FilePicker::of(world()).pickFiles(*this, {"audio/*"}, true, [this](picker::Answer paths) {
        if (!paths || paths->empty()) return;
        musicPaths.insert(musicPaths.end(), paths->begin(), paths->end());
        log::info("Total de " + std::to_string(musicPaths.size()) + " músicas selecionadas.");
        currentTrackIndex = 0;
        PlayTrack(musicPaths[0]);
    });
}

// The old track is stopped before the path is checked, so an empty path simply leaves the player
// silent.
void ChannelMusicPlayer::PlayTrack(std::string path) {
    StopCurrentTrack();
    if (path.empty()) return;
    log::info("Carregando música: " + path);
    // r carries the outcome of both steps, creating and playing, so the single check further down
    // reports whichever failed.
    sound::Result r = channelSystem.createSound(path, sound::kStream | sound::kLoopOff, currentSound);
    if (r == sound::Result::Ok) {
        r = channelSystem.playSound(currentSound, nullptr, false, currentChannel);
        // A sound that will not play is no better than one that would not load.
        if (r != sound::Result::Ok) StopCurrentTrack();
    }
    if (r != sound::Result::Ok) {
        log::error(std::string("Erro ao carregar áudio: ") + sound::resultName(r));
        show(playIcon);
        return;
    }
    currentChannel.setVolume(1.0f);
    isPlaying = true;
    show(pauseIcon);
}

// The channel is stopped before the sound it plays is released. Clearing both handles makes a
// second call harmless, which matters because PlayTrack calls this again on failure and shutDown
// runs from two hooks.
void ChannelMusicPlayer::StopCurrentTrack() {
    if (currentChannel.hasHandle()) {
        currentChannel.stop();
        currentChannel.clearHandle();
    }
    if (currentSound.hasHandle()) {
        currentSound.release();
        currentSound.clearHandle();
    }
    isPlaying = false;
}

void ChannelMusicPlayer::PlayPause() {
    bool playing = false;
    if (currentChannel.hasHandle()) currentChannel.isPlaying(playing);
    // A paused channel is expected to count as playing, so this branch handles both pausing and
    // resuming. A channel that has finished falls through to the other branch, which starts the
    // current track from its beginning.
    if (playing) {
        bool paused = false;
        currentChannel.isPaused(paused);
        currentChannel.setPaused(!paused);
        isPlaying = paused;  // resuming when it was paused
        show(paused ? pauseIcon : playIcon);
    } else if (!musicPaths.empty()) {
        PlayTrack(musicPaths[static_cast<size_t>(currentTrackIndex)]);
    }
}

void ChannelMusicPlayer::NextTrack() {
    if (musicPaths.empty()) return;
    // The remainder wraps the end to the start: with 3 tracks and index 2, (2 + 1) % 3 = 0.
    currentTrackIndex = static_cast<std::int32_t>((static_cast<size_t>(currentTrackIndex) + 1) % musicPaths.size());
    PlayTrack(musicPaths[static_cast<size_t>(currentTrackIndex)]);
}

void ChannelMusicPlayer::PreviousTrack() {
    if (musicPaths.empty()) return;
    currentTrackIndex -= 1;
    // Stepping back from the first track gives -1, which becomes the last index, 2 in a list of 3.
    if (currentTrackIndex < 0) currentTrackIndex = static_cast<std::int32_t>(musicPaths.size()) - 1;
    PlayTrack(musicPaths[static_cast<size_t>(currentTrackIndex)]);
}

void ChannelMusicPlayer::onUpdate() {
    channelSystem.update(world().time().frameCount, world().time().unscaledDelta);
    // Without a channel there is no state to read, so the icon stays as PlayTrack or the scene
    // left it.
    if (!currentChannel.hasHandle()) return;
    bool playing = false, paused = false;
    currentChannel.isPlaying(playing);
    currentChannel.isPaused(paused);
    show(paused || !playing ? playIcon : pauseIcon);
}

void ChannelMusicPlayer::shutDown() {
    StopCurrentTrack();
    // A player destroyed before its start never acquired the system and has nothing to give back.
    if (!channelSystem.hasHandle()) return;
    channelSystem.close();
    // Gives back this player's share only: another user of the core system keeps it.
    channelSystem.release();
}

void ChannelMusicPlayer::onQuit() { shutDown(); }

// Destroyed without a quit (the scene changed, or a run ended): the streams end all the same.
void ChannelMusicPlayer::onDestroyed() { shutDown(); }

ZAV_COMPONENT(ChannelMusicPlayer) {
    t.field("playPauseButton", &ChannelMusicPlayer::playPauseButton);
    t.field("playIcon", &ChannelMusicPlayer::playIcon);
    t.field("pauseIcon", &ChannelMusicPlayer::pauseIcon);
    t.state("musicPaths", &ChannelMusicPlayer::musicPaths);
    t.state("currentTrackIndex", &ChannelMusicPlayer::currentTrackIndex);
    t.state("isPlaying", &ChannelMusicPlayer::isPlaying);
    t.op("OpenFilePicker", &ChannelMusicPlayer::OpenFilePicker);
    t.op("PlayPause", &ChannelMusicPlayer::PlayPause);
    t.op("NextTrack", &ChannelMusicPlayer::NextTrack);
    t.op("PreviousTrack", &ChannelMusicPlayer::PreviousTrack);
    t.op("PlayTrack", &ChannelMusicPlayer::PlayTrack);
    t.op("StopCurrentTrack", &ChannelMusicPlayer::StopCurrentTrack);
}

}  // namespace zav
