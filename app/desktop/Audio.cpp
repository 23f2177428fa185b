/*
 * Plays each AudioSource through a voice of its own. The game's calls start and adjust voices,
 * while SDL's audio thread enters through callback(), where mix() resamples and adds them up,
 * reading clips block by block through fill(). mutex_ guards the voices between the two sides, so
 * slow work such as opening a clip is kept outside it. update() copies looping and placement from
 * the sources into the voices, which spares the audio thread from reading a source. Without a
 * device the voices are still kept, but no callback mixes them.
 */
#include "app/desktop/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/desktop/Notices.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "platform/audio/ClipLoader.h"
#include "platform/audio/SoundSystem.h"

namespace zav::desktop {

SdlAudio::SdlAudio(bool openDevice, int rate) : rate_(rate) {
    voices_.reserve(64);
    if (!openDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        inform(std::string("no audio device (") + SDL_GetError() + "): playing silently");
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    // The 0 for allowed changes makes SDL convert to the wanted format itself, so `have` need not
    // be checked.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        inform(std::string("no audio device (") + SDL_GetError() + "): playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    sound::CoreSystem::attachOutput(rate_);  // the music channels are heard through this device
    // SDL opens a device paused; the callback starts only now, with the output attached.
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    // device_ is set only when the whole setup succeeded, so there is nothing to undo otherwise.
    // Closing the device ends the callbacks before the voices are destroyed.
    if (device_) {
        sound::CoreSystem::detachOutput();
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudio::callback(void* self, unsigned char* stream, int bytes) {
    // SDL does not clear the buffer, and mix() adds to what is there. A stereo frame takes 8
    // bytes, so 8192 bytes are 1024 frames.
    std::memset(stream, 0, static_cast<size_t>(bytes));
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    static_cast<SdlAudio*>(self)->mix(reinterpret_cast<float*>(stream), frames);
    sound::CoreSystem::pull(reinterpret_cast<float*>(stream), frames);
}

// The caller must hold mutex_, and the pointer is good only until voices_ changes.
SdlAudio::Voice* SdlAudio::find(const AudioSource& s) {
    for (Voice& v : voices_)
        if (v.source == &s) return &v;
    return nullptr;
}

// Returns null when the clip cannot be opened, after one warning per source and clip name; start()
// then leaves the voice silent.
std::unique_ptr<audio::AudioDecoder> SdlAudio::openClip(const AudioSource& s) {
    const std::string& name = s.clip.file;
    std::string problem;
    // A clip loaded at run time (a picked track) plays from the file its loader opened.
    std::unique_ptr<audio::AudioDecoder> decoder = audio::openLoadedClip(name, problem);
    if (decoder) return decoder;
    std::filesystem::path path = findContentFile(name, "clip", problem);
    if (!path.empty() && !(decoder = audio::AudioDecoder::open(path, problem))) problem = "cannot be read (" + problem + ")";
    if (!decoder && firstTime(&s, name)) warn(s.object().path() + ": clip \"" + name + "\" " + problem + ": silent");
    return decoder;
}

void SdlAudio::start(const AudioSource& s, float offset) {
    // Opening and probing the file, and freeing what the voice played before, happen
    // outside the lock: the audio thread only waits for the swap.
    std::unique_ptr<audio::AudioDecoder> decoder = openClip(s);
    std::vector<float> block;
    if (decoder) block.resize(static_cast<size_t>(kBlockFrames * decoder->info().channels));
    {
        std::lock_guard lock(mutex_);
        Voice* v = find(s);
        if (!v) {
            voices_.push_back({});
            v = &voices_.back();
            v->source = &s;
        }
        // The old decoder and block end up in the locals, which are freed after the inner scope
        // has released the lock.
        std::swap(v->decoder, decoder);
        std::swap(v->block, block);
        v->blockStart = v->blockFrames = 0;
        // The clip's length in frames is unknown (-1) until fill() runs into its end.
        v->end = -1;
        // An offset of 1.5 s in a 44100 Hz clip starts at frame 66150; a negative one starts at 0.
        v->position = v->decoder ? std::max(0.0, static_cast<double>(offset) * v->decoder->info().rate) : 0;
        v->volume = s.heardVolume();
        v->pitch = s.pitch;
        v->loop = s.loop;
        v->playing = v->decoder != nullptr;
        v->paused = false;
    }
}

void SdlAudio::stop(const AudioSource& s) {
    std::lock_guard lock(mutex_);
    // resume() does not bring a stopped voice back, as it only clears `paused`; that takes a new
    // start().
    if (Voice* v = find(s)) v->playing = false;
}

void SdlAudio::pause(const AudioSource& s) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(s)) v->paused = true;
}

void SdlAudio::resume(const AudioSource& s) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(s)) v->paused = false;
}

void SdlAudio::setVolume(const AudioSource& s, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(s)) v->volume = volume;
}

void SdlAudio::setPitch(const AudioSource& s, float pitch) {
    std::lock_guard lock(mutex_);
    if (Voice* v = find(s)) v->pitch = pitch;
}

void SdlAudio::release(const AudioSource& s) {
    std::vector<Voice> gone;  // decoders are closed outside the lock
    std::lock_guard lock(mutex_);
    auto it = std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == &s; });
    std::move(it, voices_.end(), std::back_inserter(gone));
    voices_.erase(it, voices_.end());
}

void SdlAudio::update(const World& world) {
    const AudioListener* listener = AudioListener::current(world);
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        // The pointer is followed without a check, so a source has to be released before it is
        // destroyed.
        const AudioSource& s = *v.source;
        v.loop = s.loop;
        float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
        float left = 1, right = 1;
        if (blend > 0 && listener) {
            const Transform& ear = listener->transform();
            Vec3 to = s.transform().position() - ear.position();
            float d = to.magnitude();
            // At distance 10 the loudness falls to 1 / 2.5 = 0.4. Straight ahead both sides get
            // 0.4; fully to the right, the left is 0 and the right about 0.57.
            float fall = 1.0f / (1.0f + 0.15f * d);
            float pan = d > 1e-4f ? std::clamp(dot(to / d, ear.right()), -1.0f, 1.0f) : 0.0f;
            left = fall * std::sqrt(0.5f * (1 - pan)) * 1.41421356f;
            right = fall * std::sqrt(0.5f * (1 + pan)) * 1.41421356f;
        }
        // The blend mixes between full volume and the placed one: a left of 0.4 at blend 0.5 gives
        // 0.7. Gains above 1 are cut to 1 first.
        v.gainLeft = 1 + (std::min(left, 1.0f) - 1) * blend;
        v.gainRight = 1 + (std::min(right, 1.0f) - 1) * blend;
    }
}

// Makes sure the block holds `frame` and, unless the clip ends there, the one after it, which
// mix() needs to interpolate. False means nothing can be played at `frame`, and v.end is then set.
bool SdlAudio::fill(Voice& v, int64_t frame) {
    const int64_t have = v.blockStart + v.blockFrames;
    if (frame >= v.blockStart && frame + 1 < have) return true;
    if (v.end >= 0 && frame >= v.end) return false;
    if (v.end == have && frame >= v.blockStart) return true;  // the clip's last frame, already here
    const int64_t c = v.decoder->info().channels;
    float* data = v.block.data();
    int64_t kept = 0;
    // With frames 0 to 999 in the block, asking for 999 keeps that frame and reads on from 1000
    // without a seek. This relies on the decoder standing just behind the block.
    if (frame + 1 == have && v.blockFrames > 0) {
        // Reading on: the block's last frame moves to the front, the decoder is already after it.
        std::copy_n(data + (v.blockFrames - 1) * c, c, data);
        kept = 1;
    } else if (frame != have && !v.decoder->seek(frame)) {
        v.end = frame;
        return false;
    }
    v.blockStart = frame;
    int64_t got = v.decoder->read(data + kept * c, kBlockFrames - kept);
    if (got < 0) got = 0;  // a broken stretch ends the clip here
    v.blockFrames = kept + got;
    // A short read reveals the end: from frame 2000 with 1 kept and 499 read, v.end becomes 2500.
    if (kept + got < kBlockFrames) v.end = frame + kept + got;
    return v.blockFrames > 0;
}

void SdlAudio::mix(float* out, int frames) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (!v.playing || v.paused || !v.decoder) continue;
        const audio::AudioInfo& info = v.decoder->info();
        // Pitch by resampling: the clip is read faster or slower (linear interpolation).
        const double step = std::fabs(static_cast<double>(v.pitch)) * info.rate / rate_;
        if (step <= 0) continue;
        const float gl = v.volume * v.gainLeft, gr = v.volume * v.gainRight;
        const int64_t c = info.channels;
        for (int i = 0; i < frames; ++i) {
            int64_t a = static_cast<int64_t>(v.position);
            if (!fill(v, a)) {
                // An end of 0 means an empty clip: it stops even when looping, which also keeps
                // the fmod below from dividing by 0.
                if (!v.loop || v.end <= 0) {
                    v.playing = false;
                    break;
                }
                // Keeps the fraction so the loop stays in time: position 1000.4 in a clip of 1000
                // frames becomes 0.4.
                v.position = std::fmod(v.position, static_cast<double>(v.end));
                a = static_cast<int64_t>(v.position);
                if (!fill(v, a)) {
                    v.playing = false;
                    break;
                }
            }
            const float* sa = &v.block[static_cast<size_t>((a - v.blockStart) * c)];
            // The clip's last frame has no successor and is blended with itself.
            const float* sb = a + 1 < v.blockStart + v.blockFrames ? sa + c : sa;
            float t = static_cast<float>(v.position - static_cast<double>(a));
            float l = sa[0] + (sb[0] - sa[0]) * t;
            // A mono clip goes to both sides; of more than two channels only the first two are
            // heard.
            float r = c > 1 ? sa[1] + (sb[1] - sa[1]) * t : l;
            out[2 * i] += l * gl;
            out[2 * i + 1] += r * gr;
            v.position += step;
        }
    }
}

int SdlAudio::playingCount() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Voice& v : voices_) n += v.playing && !v.paused;
    return n;
}

}  // namespace zav::desktop
