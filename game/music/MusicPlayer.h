#pragma once
// The file music player: the person picks audio files, and they play as a playlist
// through one audio source, with a play/pause button whose icon follows the state and
// buttons for the next and the previous track. Picking loads the first track without
// playing it; a playing track that ends moves on to the next; the playlist wraps.
//
// Each load takes a number; when loads overlap, only the newest may change the source,
// the icon or isPlaying, so the track heard is always the one currentTrackIndex names.
// A clip whose audio data fails to load is taken off the source again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zav {

class AudioSource;
class Button;

namespace audio {
class LoadedClip;
}

class MusicPlayer : public Component {
public:
    Ref<AudioSource> audioSource;
    Ref<Button> playPauseButton;
    std::string playIcon;
    std::string pauseIcon;
    std::vector<std::string> musicPaths;
    std::int32_t currentTrackIndex = 0;
    bool isPlaying = false;

    void OpenFilePicker();
    void PlayPause();
    void NextTrack();
    void PreviousTrack();
    void LoadAndMaybePlay(std::string path);

    void onStarted() override;
    void onUpdate() override;

private:
    Sequence load(std::string path, std::uint64_t number);
    void show(const std::string& icon);
    std::uint64_t loads_ = 0;                    // the number of the newest load
    bool loading_ = false, loadingToPlay_ = false;  // the newest load is waiting for its file; to play it
    std::shared_ptr<audio::LoadedClip> loaded_;  // the clip on the source, kept open while it is there
};

}  // namespace zav
