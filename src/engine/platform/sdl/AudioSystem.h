// AudioSystem: the SDL2_mixer backend of engine::Audio. One-shot clips and looping sounds play on
// mixer channels, music streams on its own. When no audio device opens (no
// driver, SDL_AUDIODRIVER naming nothing usable, a machine without sound) it
// says so once at information level and stays silent; every call still works.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/audio/Audio.h"

namespace engine {

class AudioSystem : public EngineSystem, public Audio {
public:
    // With openDevice false (headless runs) nothing is opened: every call is
    // accepted and counted, and nothing sounds.
    explicit AudioSystem(std::filesystem::path assetRoot, bool openDevice = true);
    ~AudioSystem() override;

    // The current audio when it is this backend's, or null.
    static AudioSystem* Instance() { return dynamic_cast<AudioSystem*>(Audio::Instance()); }

    bool hasDevice() const override { return device_; }
    AudioVoice Play(const AudioClip& clip, float volume = 1.0f, bool loop = false, float pitch = 1.0f) override;
    void Stop(const AudioVoice& voice) override;
    bool IsPlaying(const AudioVoice& voice) const override;
    void SetVolume(const AudioVoice& voice, float volume) override;
    void PlayMusic(const AudioClip& clip, float volume = 1.0f, bool loop = true) override;
    void StopMusic() override;
    void SetMusicVolume(float volume) override;
    bool musicPlaying() const override;
    void SetMasterVolume(float volume) override;
    void SetMuted(bool muted) override;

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
