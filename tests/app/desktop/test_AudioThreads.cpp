// The mixer on SDL's own audio thread while the game thread starts, changes, stops and
// destroys sources: the test ThreadSanitizer runs (label `threads`). SDL's disk driver with
// no delay pulls buffers as fast as it can, so the two threads meet often.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/desktop/Audio.h"
#include "app/desktop/Notices.h"
#include "engine/audio/AudioSource.h"
#include "support/TestWorld.h"

namespace zav::desktop {
namespace {

class AudioThreads : public test::TestWorld {
protected:
    AudioThreads() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        setenv("SDL_DISKAUDIOFILE", (data.path() / "out.raw").c_str(), 1);
        takeNotices();
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open((data.path() / "tone.wav").c_str(), SFM_WRITE, &info);
        std::vector<float> s(4410);
        for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(0.06f * static_cast<float>(i));
        sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size()));
        sf_close(f);
    }
    ~AudioThreads() override {
        worldPtr.reset();  // sources release their voices before the device closes
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

TEST_F(AudioThreads, SourcesChangeWhileTheDeviceMixes) {
    auto backend = std::make_unique<SdlAudio>(true, 44100);
    SdlAudio& audio = *backend;
    world.addService<AudioBackend>(std::move(backend));
    if (!audio.hasDevice()) GTEST_SKIP() << "no SDL disk audio driver here";

    std::vector<AudioSource*> sources;
    for (int i = 0; i < 8; ++i) {
        auto& s = world.createObject("Source " + std::to_string(i)).addComponent<AudioSource>();
        s.playWhenEnabled = false;
        s.clip = {(data.path() / "tone.wav").string(), 0.1f};
        s.loop = i % 2 == 0;
        sources.push_back(&s);
    }
    for (int frame = 0; frame < 400; ++frame) {
        AudioSource& s = *sources[static_cast<size_t>(frame) % sources.size()];
        switch (frame % 5) {
            case 0: s.play(); break;
            case 1: s.volume = 0.1f * static_cast<float>(frame % 10); break;
            case 2: s.pitch = 0.5f + 0.01f * static_cast<float>(frame % 100); break;
            case 3: frame % 2 ? s.pause() : s.unPause(); break;
            case 4: s.stop(); break;
        }
        world.step(1.0f / 60.0f);
        audio.update(world);
        if (frame == 200) {
            // Destroyed while it may be mid-mix: its voice goes with it.
            world.destroy(sources.back()->object());
            sources.pop_back();
        }
    }
    // Stopped sources fall silent at once; a clip the game has counted as played out ends
    // when the device has really played it (game time ran far ahead of it here).
    for (AudioSource* s : sources) s->stop();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (audio.playingCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(audio.playingCount(), 0);
}

}  // namespace
}  // namespace zav::desktop
