/*
 * Plays sounds and music through SDL_mixer. A clip path is resolved to a file, decoded once into a
 * cache, resampled if another pitch is wanted, and started on a free mixer channel. Each start
 * stamps its channel with a new serial that the returned voice also carries, so a voice kept past
 * the end of its sound cannot touch whatever plays there next. The volume of each sound is stored
 * apart from the master volume and the mute, so that changing either can rescale what is already
 * playing.
 */
#include "engine/platform/sdl/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr int kChannels = 32;

// Maps 0..1 to the mixer's range, so 0.5 gives 64 of 128. The clamp matters below zero too: the
// mixer takes a negative volume as a query and would leave the old one in place.
int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

// Owns one mixer chunk. It has to be destroyed while the mixer is still open.
struct AudioSystem::Chunk {
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

AudioSystem::AudioSystem(std::filesystem::path assetRoot, bool openDevice) : assetRoot_(std::move(assetRoot)) {
    if (!openDevice) return;
    std::string why;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
    } else {
        // Kept apart from device_, because the subsystem can start and the device still fail to
        // open; the destructor then has only the subsystem to give back.
        audioInit_ = true;
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            why = Mix_GetError();
        } else {
            device_ = true;
            Mix_Init(MIX_INIT_OGG);
            Mix_AllocateChannels(kChannels);
        }
    }
    if (!device_) {
        spdlog::info("No audio device ({}); sound is off", why.empty() ? "unknown reason" : why);
        return;
    }
    // Serials handed out start at 1, so the initial 0 matches no voice returned by Play.
    channelSerial_.assign(kChannels, 0);
    channelVolume_.assign(kChannels, 1.0f);
}

AudioSystem::~AudioSystem() {
    if (device_) {
        // Channels and music stop first, since the mixer may still be reading the samples freed
        // below.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(static_cast<Mix_Music*>(music_));
        // Both caches are emptied by hand because the members' own destructors run only after
        // Mix_CloseAudio, too late to free chunks.
        pitched_.clear();
        chunks_.clear();
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A relative path is taken from the asset root, and one without an extension tries .wav before
// .ogg. If neither exists the bare path comes back, so the load fails and the error names it.
std::string AudioSystem::Resolve(const std::string& path) const {
    std::filesystem::path p = path;
    if (p.is_relative()) p = assetRoot_ / p;
    if (!p.has_extension()) {
        for (const char* ext : {".wav", ".ogg"}) {
            std::filesystem::path q = p;
            q += ext;
            if (std::filesystem::exists(q)) return q.string();
        }
    }
    return p.string();
}

AudioSystem::Chunk* AudioSystem::LoadChunk(const AudioClip& clip) {
    auto it = chunks_.find(clip.path);
    if (it != chunks_.end()) return it->second.get();
    std::string file = Resolve(clip.path);
    std::error_code ec;
    Mix_Chunk* c = std::filesystem::exists(file, ec) ? Mix_LoadWAV(file.c_str()) : nullptr;
    // The loader was not called for a missing file, so the mixer's last error would be about
    // something else.
    if (!c && !std::filesystem::exists(file, ec)) Mix_SetError("no such file");
    std::unique_ptr<Chunk> entry;
    if (c) {
        entry = std::make_unique<Chunk>();
        entry->chunk = c;
    } else {
        // Once per clip: a missing sound is a content fault, not a reason to stop.
        spdlog::error("audio: cannot load {}: {}", file, Mix_GetError());
    }
    // A null entry is stored as well, so later plays of a broken clip return null from the lookup
    // above without touching the disk again.
    return (chunks_[clip.path] = std::move(entry)).get();
}

// Pitch by resampling a copy of the decoded samples (the mixer has no pitch
// of its own); copies are kept per pitch, and callers use a few fixed steps.
AudioSystem::Chunk* AudioSystem::PitchedChunk(const AudioClip& clip, Chunk* base, float pitch) {
    // Pitch is rounded to thousandths: 1.5 becomes 1500, while 1.0004 becomes 1000 and uses the
    // base chunk. The step below comes from this key, so a cached copy fits every pitch that
    // rounds to it.
    const int key = static_cast<int>(std::lround(pitch * 1000));
    if (key == 1000) return base;
    auto found = pitched_.find({clip.path, key});
    if (found != pitched_.end()) return found->second.get();
    int freq = 0, channels = 0;
    Uint16 format = 0;
    std::unique_ptr<Chunk> entry;
    if (Mix_QuerySpec(&freq, &format, &channels) && format == AUDIO_S16SYS && channels > 0) {
        const auto* in = reinterpret_cast<const Sint16*>(base->chunk->abuf);
        const size_t ch = static_cast<size_t>(channels);
        const size_t frames = base->chunk->alen / (sizeof(Sint16) * ch);
        const double step = key / 1000.0;
        // The last output frame may not read past the last input frame. 1000 frames at step 1.5
        // give 999 / 1.5 + 1 = 667, and output frame 666 reads exactly input frame 999.
        const size_t outFrames = frames < 2 ? frames : static_cast<size_t>(static_cast<double>(frames - 1) / step) + 1;
        const size_t bytes = outFrames * ch * sizeof(Sint16);
        auto* out = static_cast<Sint16*>(SDL_malloc(bytes > 0 ? bytes : 1));
        for (size_t f = 0; f < outFrames; ++f) {
            const double at = static_cast<double>(f) * step;
            const size_t i = static_cast<size_t>(at);
            // Linear interpolation between neighbouring frames: output frame 1 at step 1.5 reads
            // position 1.5, halfway between frames 1 and 2. On the last frame both neighbours are
            // the same.
            const size_t j = std::min(i + 1, frames - 1);
            const double w = at - static_cast<double>(i);
            for (size_t c = 0; c < ch; ++c) {
                const double a = in[i * ch + c], b = in[j * ch + c];
                out[f * ch + c] = static_cast<Sint16>(std::lround(a + (b - a) * w));
            }
        }
        if (Mix_Chunk* made = out ? Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(out), static_cast<Uint32>(bytes)) : nullptr) {
            made->allocated = 1;  // the chunk frees the samples with itself
            entry = std::make_unique<Chunk>();
            entry->chunk = made;
        } else {
            SDL_free(out);
        }
    }
    // A device format the resampler does not know plays the clip at its own pitch.
    if (!entry) return base;
    return (pitched_[{clip.path, key}] = std::move(entry)).get();
}

AudioVoice AudioSystem::Play(const AudioClip& clip, float volume, bool loop, float pitch) {
    // Runs before the device check so that silent runs are counted too; the pitch it returns
    // replaces the one asked for.
    pitch = CountPlay(clip, volume, pitch);
    if (!device_ || clip.empty()) return {};
    Chunk* c = LoadChunk(clip);
    if (!c) return {};
    c = PitchedChunk(clip, c, pitch);
    int ch = Mix_PlayChannel(-1, c->chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= static_cast<int>(channelSerial_.size())) return {};  // every channel busy
    channelSerial_[ch] = ++serial_;
    channelVolume_[ch] = volume;
    // A channel keeps the volume of its previous sound, so it is set on every start.
    Mix_Volume(ch, muted_ ? 0 : MixVolume(volume * master_));
    return {ch, serial_};
}

void AudioSystem::Stop(const AudioVoice& v) {
    if (IsPlaying(v)) Mix_HaltChannel(v.channel);
}

bool AudioSystem::IsPlaying(const AudioVoice& v) const {
    if (!device_ || !v.valid() || v.channel >= static_cast<int>(channelSerial_.size())) return false;
    // The serial tells this sound from a later one on the same channel. A paused channel still
    // counts as playing.
    return channelSerial_[v.channel] == v.serial && Mix_Playing(v.channel) != 0;
}

void AudioSystem::SetVolume(const AudioVoice& v, float volume) {
    if (!IsPlaying(v)) return;
    channelVolume_[v.channel] = volume;
    Mix_Volume(v.channel, muted_ ? 0 : MixVolume(volume * master_));
}

void AudioSystem::PlayMusic(const AudioClip& clip, float volume, bool loop) {
    CountMusic();
    if (!device_ || clip.empty()) return;
    // The same path reuses the loaded music and just restarts it. A path that failed is remembered
    // too, and is not tried again until another one has been asked for.
    if (musicPath_ != clip.path) {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(static_cast<Mix_Music*>(music_));
        std::string file = Resolve(clip.path);
        music_ = Mix_LoadMUS(file.c_str());
        musicPath_ = clip.path;
        if (!music_) spdlog::error("audio: cannot load music {}: {}", file, Mix_GetError());
    }
    if (!music_) return;
    musicVolume_ = volume;
    Mix_VolumeMusic(muted_ ? 0 : MixVolume(volume * master_));
    // Here 1 means play once, whereas Mix_PlayChannel counts extra repeats and uses 0 for that.
    Mix_PlayMusic(static_cast<Mix_Music*>(music_), loop ? -1 : 1);
}

void AudioSystem::StopMusic() {
    if (device_) Mix_HaltMusic();
}

void AudioSystem::SetMusicVolume(float volume) {
    musicVolume_ = volume;
    if (device_) Mix_VolumeMusic(muted_ ? 0 : MixVolume(volume * master_));
}

bool AudioSystem::musicPlaying() const { return device_ && Mix_PlayingMusic() != 0; }

// Idle channels are rescaled as well, which does no harm because Play sets the volume anew.
void AudioSystem::ApplyVolumes() {
    if (!device_) return;
    for (int ch = 0; ch < static_cast<int>(channelVolume_.size()); ++ch)
        Mix_Volume(ch, muted_ ? 0 : MixVolume(channelVolume_[ch] * master_));
    Mix_VolumeMusic(muted_ ? 0 : MixVolume(musicVolume_ * master_));
}

void AudioSystem::SetMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolumes();
}

void AudioSystem::SetMuted(bool muted) {
    muted_ = muted;
    ApplyVolumes();
}

void AudioSystem::ApplicationPause(bool paused) {
    if (!device_) return;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

// Silences everything but keeps the device and the caches, which the destructor releases.
void AudioSystem::ApplicationQuit() {
    if (!device_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
}

}  // namespace engine
