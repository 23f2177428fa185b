#include "app/desktop/Audio.h"

#include <SDL.h>
#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/desktop/Notices.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"

namespace zav::desktop {

namespace {

std::shared_ptr<const Pcm> decodeMp3(const std::filesystem::path& file, std::string& error) {
    int err = MPG123_OK;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (!h) {
        error = mpg123_plain_strerror(err);
        return nullptr;
    }
    auto pcm = std::make_shared<Pcm>();
    mpg123_format_none(h);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open(h, file.c_str()) != MPG123_OK) {
        error = mpg123_strerror(h);
        mpg123_delete(h);
        return nullptr;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK) {
        error = mpg123_strerror(h);
        mpg123_close(h);
        mpg123_delete(h);
        return nullptr;
    }
    pcm->rate = static_cast<int>(rate);
    pcm->channels = channels;
    float buffer[8192];
    while (true) {
        size_t done = 0;
        int r = mpg123_read(h, reinterpret_cast<unsigned char*>(buffer), sizeof buffer, &done);
        pcm->samples.insert(pcm->samples.end(), buffer, buffer + done / sizeof(float));
        if (r == MPG123_DONE) break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
            error = mpg123_strerror(h);
            mpg123_close(h);
            mpg123_delete(h);
            return nullptr;
        }
    }
    mpg123_close(h);
    mpg123_delete(h);
    return pcm;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::shared_ptr<const Pcm> decodeAudio(const std::filesystem::path& file, std::string& error) {
    if (lower(file.extension().string()) == ".mp3") return decodeMp3(file, error);
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) {
        error = sf_strerror(nullptr);
        return nullptr;
    }
    auto pcm = std::make_shared<Pcm>();
    pcm->rate = info.samplerate;
    pcm->channels = info.channels;
    pcm->samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_count_t got = sf_readf_float(f, pcm->samples.data(), info.frames);
    pcm->samples.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)) * static_cast<size_t>(info.channels));
    sf_close(f);
    if (pcm->rate <= 0 || pcm->channels <= 0) {
        error = "no sound in it";
        return nullptr;
    }
    return pcm;
}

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
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        inform(std::string("no audio device (") + SDL_GetError() + "): playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudio::callback(void* self, unsigned char* stream, int bytes) {
    std::memset(stream, 0, static_cast<size_t>(bytes));
    static_cast<SdlAudio*>(self)->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

SdlAudio::Voice* SdlAudio::find(const AudioSource& s) {
    for (Voice& v : voices_)
        if (v.source == &s) return &v;
    return nullptr;
}

std::shared_ptr<const Pcm> SdlAudio::clipOf(const AudioSource& s) {
    const std::string& name = s.clip.file;
    for (auto& [file, pcm] : clips_)
        if (file == name) {
            if (!pcm && firstTime(&s, name)) warn(s.object().path() + ": clip \"" + name + "\" cannot be played: silent");
            return pcm;
        }
    std::shared_ptr<const Pcm> pcm;
    std::string problem;
    std::filesystem::path path = findContentFile(name);
    if (path.empty()) problem = "not found";
    else if (!(pcm = decodeAudio(path, problem))) problem = "cannot be read (" + problem + ")";
    clips_.emplace_back(name, pcm);
    if (!pcm && firstTime(&s, name)) warn(s.object().path() + ": clip \"" + name + "\" " + problem + ": silent");
    return pcm;
}

void SdlAudio::start(const AudioSource& s, float offset) {
    std::shared_ptr<const Pcm> pcm = clipOf(s);  // decoding outside the lock
    std::lock_guard lock(mutex_);
    Voice* v = find(s);
    if (!v) {
        voices_.push_back({});
        v = &voices_.back();
        v->source = &s;
    }
    v->pcm = pcm;
    v->position = pcm ? std::max(0.0, static_cast<double>(offset) * pcm->rate) : 0;
    v->volume = s.volume;
    v->pitch = s.pitch;
    v->loop = s.loop;
    v->playing = pcm != nullptr;
    v->paused = false;
}

void SdlAudio::stop(const AudioSource& s) {
    std::lock_guard lock(mutex_);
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
    std::lock_guard lock(mutex_);
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == &s; }), voices_.end());
}

void SdlAudio::update(const World& world) {
    const AudioListener* listener = AudioListener::current(world);
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        const AudioSource& s = *v.source;
        v.loop = s.loop;
        float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
        float left = 1, right = 1;
        if (blend > 0 && listener) {
            const Transform& ear = listener->transform();
            Vec3 to = s.transform().position() - ear.position();
            float d = to.magnitude();
            float fall = 1.0f / (1.0f + 0.15f * d);
            float pan = d > 1e-4f ? std::clamp(dot(to / d, ear.right()), -1.0f, 1.0f) : 0.0f;
            left = fall * std::sqrt(0.5f * (1 - pan)) * 1.41421356f;
            right = fall * std::sqrt(0.5f * (1 + pan)) * 1.41421356f;
        }
        v.gainLeft = 1 + (std::min(left, 1.0f) - 1) * blend;
        v.gainRight = 1 + (std::min(right, 1.0f) - 1) * blend;
    }
}

void SdlAudio::mix(float* out, int frames) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (!v.playing || v.paused || !v.pcm) continue;
        const Pcm& p = *v.pcm;
        const size_t n = p.frames();
        if (n == 0) {
            v.playing = false;
            continue;
        }
        // Pitch by resampling: the clip is read faster or slower (linear interpolation).
        const double step = std::fabs(static_cast<double>(v.pitch)) * p.rate / rate_;
        if (step <= 0) continue;
        const float gl = v.volume * v.gainLeft, gr = v.volume * v.gainRight;
        for (int i = 0; i < frames; ++i) {
            if (v.position >= static_cast<double>(n)) {
                if (!v.loop) {
                    v.playing = false;
                    break;
                }
                v.position = std::fmod(v.position, static_cast<double>(n));
            }
            size_t a = static_cast<size_t>(v.position);
            size_t b = a + 1 < n ? a + 1 : (v.loop ? 0 : a);
            float t = static_cast<float>(v.position - static_cast<double>(a));
            const float* sa = &p.samples[a * static_cast<size_t>(p.channels)];
            const float* sb = &p.samples[b * static_cast<size_t>(p.channels)];
            float l = sa[0] + (sb[0] - sa[0]) * t;
            float r = p.channels > 1 ? sa[1] + (sb[1] - sa[1]) * t : l;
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
