#pragma once
// The channel music player: the same controls as the file music player, but each track
// is streamed from its file through the game's audio middleware (a sound and the channel
// that plays it) rather than through an audio source. Picking plays the first track at
// once; when a track ends the icon returns to the play icon and nothing advances. At quit
// the track is stopped and the player's share of the core system is given back.
//
// Failures are logged and shown: a sound that cannot be created, and a sound that
// cannot be played, both give "Erro ao carregar áudio: " and the result's name.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "platform/audio/SoundSystem.h"

namespace zav {

class Button;

class ChannelMusicPlayer : public Component {
public:
    // UI
    Ref<Button> playPauseButton;
    std::string playIcon;
    std::string pauseIcon;
    std::vector<std::string> musicPaths;
    std::int32_t currentTrackIndex = 0;
    bool isPlaying = false;
    sound::CoreSystem channelSystem;
    sound::Sound currentSound;
    sound::Channel currentChannel;

    void OpenFilePicker();
    void PlayPause();
    void NextTrack();
    void PreviousTrack();
    void PlayTrack(std::string path);
    void StopCurrentTrack();

    void onStarted() override;
    void onUpdate() override;
    void onQuit() override;
    void onDestroyed() override;

private:
    void show(const std::string& icon);
    void shutDown();
};

}  // namespace zav
