// Audio: what the game and the engine's components ask of sound, whichever
// backend plays it (SDL2_mixer on the desktop and in the browser today). The
// backend's object becomes the current one while it lives; with none, callers
// stay silent. Every play asked for is counted here, sounding or not, so tests
// and the driver read the same figures from any backend.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

// A sound that is playing: the backend's channel and which play on it this
// was, so a channel reused by a later sound does not read as ours.
struct AudioVoice {
    int channel = -1;
    uint64_t serial = 0;
    bool valid() const { return channel >= 0; }
};

class Audio {
public:
    virtual ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The current audio, or null (no sound at all: calls are skipped).
    static Audio* Instance();

    // True when a device opened; false means silence.
    virtual bool hasDevice() const = 0;

    // Starts a clip; volume 0..1; pitch 1 is the clip as made, 2 an octave up
    // (and half as long), limited to 0.25..4. An invalid voice when silent or
    // unloadable.
    virtual AudioVoice Play(const AudioClip& clip, float volume = 1.0f, bool loop = false, float pitch = 1.0f) = 0;
    void PlayOneShot(const AudioClip& clip, float volume = 1.0f, float pitch = 1.0f) { Play(clip, volume, false, pitch); }
    virtual void Stop(const AudioVoice& voice) = 0;
    virtual bool IsPlaying(const AudioVoice& voice) const = 0;
    virtual void SetVolume(const AudioVoice& voice, float volume) = 0;

    // Music streams from the file (WAV or OGG) and loops by default.
    virtual void PlayMusic(const AudioClip& clip, float volume = 1.0f, bool loop = true) = 0;
    virtual void StopMusic() = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual bool musicPlaying() const = 0;

    // Everything at once: master volume 0..1 and a mute switch.
    virtual void SetMasterVolume(float volume) = 0;
    float masterVolume() const { return master_; }
    virtual void SetMuted(bool muted) = 0;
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

protected:
    // Becomes the current audio.
    Audio();
    // A backend calls these first in Play and PlayMusic; CountPlay returns the
    // pitch limited to what Play accepts.
    float CountPlay(const AudioClip& clip, float volume, float pitch);
    void CountMusic() { ++requests_; }

    float master_ = 1.0f;
    bool muted_ = false;

private:
    uint64_t requests_ = 0;
    std::map<std::string, uint64_t> playsByClip_;
    std::deque<PlayRecord> recent_;
};

}  // namespace engine
