// AudioSource: a sound emitter on an object. `Play` plays `clip` (looping
// when `loop`); `PlayOneShot` plays any clip once on top. A disabled or
// destroyed source stops its own sound; one-shots run out by themselves.
// Without an audio system (headless) or a device every call is silent.
#pragma once

#include "engine/core/Component.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/Audio.h"

namespace engine {

class AudioSource : public Component {
    CUPDROP_COMPONENT(AudioSource)
public:
    static void Reflect(TypeBuilder<AudioSource>& t);

    AudioClip clip;
    float volume = 1.0f;
    bool mute = false;
    bool loop = false;
    bool playOnAwake = false;
    // Streams `clip` as music (one at a time, for long tracks).
    bool music = false;

    void Play();
    void Stop();
    void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.0f, float pitch = 1.0f);
    bool isPlaying() const;
    // Applies a changed volume or mute to the sound that is playing.
    void SetVolume(float v);
    void SetMute(bool m);

    void OnEnable() override;
    void OnDisable() override;

private:
    void ApplyVolume();
    float EffectiveVolume(float scale = 1.0f) const { return mute ? 0.0f : volume * scale; }
    AudioVoice voice_;
    bool musicStarted_ = false;
};

// Registers AudioSource with the type registry.
void RegisterAudioTypes();

}  // namespace engine
