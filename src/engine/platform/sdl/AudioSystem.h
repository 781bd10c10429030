// AudioSystem: sound on SDL2_mixer. One-shot clips and looping sounds play on
// mixer channels, music streams on its own. When no audio device opens (no
// driver, SDL_AUDIODRIVER naming nothing usable, a machine without sound) it
// says so once at information level and stays silent; every call still works.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/platform/sdl/AudioClip.h"

namespace engine {

// A sound that is playing: its mixer channel and which play on it this was,
// so a channel reused by a later sound does not read as ours.
struct AudioVoice {
    int channel = -1;
    uint64_t serial = 0;
    bool valid() const { return channel >= 0; }
};

class AudioSystem : public EngineSystem {
public:
    // With openDevice false (headless runs) nothing is opened: every call is
    // accepted and counted, and nothing sounds.
    explicit AudioSystem(std::filesystem::path assetRoot, bool openDevice = true);
    ~AudioSystem() override;

    // The open audio system, or null (no sound at all: calls are skipped).
    static AudioSystem* Instance();

    // True when a device opened; false means silence.
    bool hasDevice() const { return device_; }

    // Starts a clip; volume 0..1; pitch 1 is the clip as made, 2 an octave up
    // (and half as long), limited to 0.25..4. An invalid voice when silent or
    // unloadable.
    AudioVoice Play(const AudioClip& clip, float volume = 1.0f, bool loop = false, float pitch = 1.0f);
    void PlayOneShot(const AudioClip& clip, float volume = 1.0f, float pitch = 1.0f) { Play(clip, volume, false, pitch); }
    void Stop(const AudioVoice& voice);
    bool IsPlaying(const AudioVoice& voice) const;
    void SetVolume(const AudioVoice& voice, float volume);

    // Music streams from the file (WAV or OGG) and loops by default.
    void PlayMusic(const AudioClip& clip, float volume = 1.0f, bool loop = true);
    void StopMusic();
    void SetMusicVolume(float volume);
    bool musicPlaying() const;

    // Everything at once: master volume 0..1 and a mute switch.
    void SetMasterVolume(float volume);
    float masterVolume() const { return master_; }
    void SetMuted(bool muted);
    bool muted() const { return muted_; }

    // Plays asked for since start, sounding or not (tests and the driver read it).
    uint64_t playRequests() const { return requests_; }
    // The same, per clip path (one-shots and loops; music is not counted).
    const std::map<std::string, uint64_t>& playsByClip() const { return playsByClip_; }
    uint64_t PlayCount(const std::string& clipPath) const;
    // The latest plays (one-shots and loops) with how loud and how high they
    // were asked for, oldest first; the last kRecentPlays are kept.
    struct PlayRecord {
        std::string clip;
        float volume = 1.0f;
        float pitch = 1.0f;
    };
    static constexpr size_t kRecentPlays = 256;
    const std::deque<PlayRecord>& recentPlays() const { return recent_; }

    void ApplicationPause(bool paused) override;
    void ApplicationQuit() override;

private:
    struct Chunk;
    Chunk* LoadChunk(const AudioClip& clip);
    Chunk* PitchedChunk(const AudioClip& clip, Chunk* base, float pitch);
    std::string Resolve(const std::string& path) const;
    void ApplyVolumes();

    std::filesystem::path assetRoot_;
    bool audioInit_ = false;
    bool device_ = false;
    float master_ = 1.0f;
    bool muted_ = false;
    uint64_t requests_ = 0;
    std::map<std::string, uint64_t> playsByClip_;
    std::deque<PlayRecord> recent_;
    uint64_t serial_ = 0;
    std::map<std::string, std::unique_ptr<Chunk>> chunks_;  // null chunk: failed to load
    // Resampled copies by clip path and pitch in thousandths.
    std::map<std::pair<std::string, int>, std::unique_ptr<Chunk>> pitched_;
    std::vector<uint64_t> channelSerial_;
    std::vector<float> channelVolume_;
    void* music_ = nullptr;
    std::string musicPath_;
    float musicVolume_ = 1.0f;
};

}  // namespace engine
