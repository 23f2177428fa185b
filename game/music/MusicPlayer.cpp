/*
 * Plays a picked list of files through one AudioSource. The buttons, the picker and the end of a
 * track all lead to LoadAndMaybePlay, which numbers the request and starts the load coroutine.
 * That coroutine empties the source, waits for the file and its audio data across frames, and then
 * plays or just readies the clip. isPlaying is the link between the parts: load reads it to learn
 * whether to start the new track, and onUpdate reads it to tell a finished track from a paused
 * one.
 */
#include "game/music/MusicPlayer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "platform/audio/ClipLoader.h"
#include "platform/picker/FilePicker.h"

namespace zav {

void MusicPlayer::show(const std::string& icon) {
    if (Button* b = playPauseButton.get()) b->image = icon;
}

void MusicPlayer::OpenFilePicker() {
    musicPaths.clear();
    currentTrackIndex = 0;
    // The list was cleared before the picker opened, so cancelling leaves it empty; a clip already
    // on the source stays there and can still be paused and resumed.
    picker::FilePicker::of(world()).pickFiles(*this, {"audio/*"}, true, [this](picker::Answer paths) {
        if (!paths || paths->empty()) {
            log::info("Seleção de arquivos cancelada.");
            return;
        }
        musicPaths.insert(musicPaths.end(), paths->begin(), paths->end());
        log::info("Total de " + std::to_string(musicPaths.size()) + " músicas selecionadas.");
        if (!musicPaths.empty()) {
            // load takes isPlaying as a wish to play, so it is cleared to keep music that was
            // sounding before the pick from starting the new track by itself.
            isPlaying = false;
            LoadAndMaybePlay(musicPaths[static_cast<size_t>(currentTrackIndex)]);
        }
    });
}

void MusicPlayer::PlayPause() {
    AudioSource& source = *audioSource;
    // The clip on the source decides the meaning of the button: with one it toggles, without one
    // it loads the current track, which is also how a failed load is tried again.
    if (!source.clip.empty()) {
        if (source.isPlaying()) {
            source.pause();
            isPlaying = false;
            show(playIcon);
        } else {
            // A paused source continues where it stopped; one that has not played yet, or has
            // ended, starts with play().
            if (source.isPaused()) source.unPause();
            else source.play();
            isPlaying = true;
            show(pauseIcon);
        }
    } else if (!musicPaths.empty()) {
        LoadAndMaybePlay(musicPaths[static_cast<size_t>(currentTrackIndex)]);
    }
}

void MusicPlayer::NextTrack() {
    if (musicPaths.empty()) return;
    currentTrackIndex = static_cast<std::int32_t>((static_cast<size_t>(currentTrackIndex) + 1) % musicPaths.size());
    LoadAndMaybePlay(musicPaths[static_cast<size_t>(currentTrackIndex)]);
}

void MusicPlayer::PreviousTrack() {
    if (musicPaths.empty()) return;
    currentTrackIndex -= 1;
    // Going back from the first of 4 tracks gives -1, which becomes 3, the last index.
    if (currentTrackIndex < 0) currentTrackIndex = static_cast<std::int32_t>(musicPaths.size()) - 1;
    LoadAndMaybePlay(musicPaths[static_cast<size_t>(currentTrackIndex)]);
}

// The number is taken here, before the coroutine runs, so any load still waiting sees that loads_
// has moved on and gives up.
void MusicPlayer::LoadAndMaybePlay(std::string path) { startSequence(load(std::move(path), ++loads_)); }

// The player's music follows the music volume, whatever the scene wrote on its source.
void MusicPlayer::onStarted() {
    if (AudioSource* source = audioSource.get()) source->group = AudioGroup::Music;
}

void MusicPlayer::onUpdate() {
    AudioSource* source = audioSource.get();
    // Pausing clears isPlaying and so does a load in progress, so a silent source with isPlaying
    // still set has reached the end of its track.
    if (isPlaying && source && !source->clip.empty() && !source->isPlaying()) NextTrack();
}

// path is taken by value because the coroutine outlives the call: the copy lives in its frame,
// whatever happens to musicPaths during the waits.
Sequence MusicPlayer::load(std::string path, std::uint64_t number) {
    if (path.empty()) co_return;
    // The source lets go of the clip before loaded_ is reset, since loaded_ is what keeps that
    // clip open.
    audioSource->stop();
    audioSource->clip = {};
    loaded_.reset();
    // A load that replaces one still running takes over its wish to play: pressing next
    // twice while playing plays the track it lands on.
    const bool playWhenLoaded = isPlaying || (loading_ && loadingToPlay_);
    isPlaying = false;
    loading_ = true;
    loadingToPlay_ = playWhenLoaded;

    auto request = audio::ClipRequest::start(world(), "file://" + path, audio::AudioType::Mpeg);
    co_await waitFor(*request);
    if (number != loads_) co_return;  // a newer load has taken over: this one changes nothing
    loading_ = false;
    AudioSource& source = *audioSource;  // gone while loading: the error is logged and the load ends
    if (!request->succeeded()) {
        log::error("Erro ao carregar a música: " + request->error());
        show(playIcon);
        co_return;
    }
    std::shared_ptr<audio::LoadedClip> clip = request->clip();
    // The member shares ownership, so the clip stays open after this coroutine and its local
    // pointer are gone.
    loaded_ = clip;
    source.clip = clip->clip();
    clip->loadAudioData();
    while (clip->loadState() == audio::LoadState::Loading) {
        co_await nextFrame();
        // Checked after every frame of waiting, because either a newer load or the loss of the
        // source can happen in between; it also keeps the source reference valid for the lines
        // after the loop.
        if (number != loads_ || !audioSource) co_return;
    }
    if (clip->loadState() != audio::LoadState::Loaded) {
        log::error("Falha ao carregar dados de áudio após download.");
        // A clip that cannot play comes off the source: play/pause then loads the track
        // again instead of showing the pause icon over silence.
        source.clip = {};
        loaded_.reset();
        show(playIcon);
    } else if (playWhenLoaded) {
        source.play();
        isPlaying = true;
        show(pauseIcon);
    } else {
        show(playIcon);
    }
}

ZAV_COMPONENT(MusicPlayer) {
    t.field("audioSource", &MusicPlayer::audioSource);
    t.field("playPauseButton", &MusicPlayer::playPauseButton);
    t.field("playIcon", &MusicPlayer::playIcon);
    t.field("pauseIcon", &MusicPlayer::pauseIcon);
    t.state("musicPaths", &MusicPlayer::musicPaths);
    t.state("currentTrackIndex", &MusicPlayer::currentTrackIndex);
    t.state("isPlaying", &MusicPlayer::isPlaying);
    t.op("OpenFilePicker", &MusicPlayer::OpenFilePicker);
    t.op("PlayPause", &MusicPlayer::PlayPause);
    t.op("NextTrack", &MusicPlayer::NextTrack);
    t.op("PreviousTrack", &MusicPlayer::PreviousTrack);
    t.op("LoadAndMaybePlay", &MusicPlayer::LoadAndMaybePlay);
}

}  // namespace zav
