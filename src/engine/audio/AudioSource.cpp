/*
 * Forwards a component's playback calls to the shared audio system, either as the music stream or
 * as a single voice. Play records which one it started, and the later stop, state and volume calls
 * go by that record, not by the `music` field, which may have changed since.
 */
#include "engine/audio/AudioSource.h"

namespace engine {

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("mute", &AudioSource::mute)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("music", &AudioSource::music);
}

void AudioSource::Play() {
    Audio* a = Audio::Instance();
    if (!a || clip.empty()) return;
    if (music) {
        a->PlayMusic(clip, EffectiveVolume(), loop);
        musicStarted_ = true;
        return;
    }
    // Stopped before voice_ is overwritten, as the old handle is the only way left here to end a
    // looping sound.
    a->Stop(voice_);
    voice_ = a->Play(clip, EffectiveVolume(), loop);
}

void AudioSource::Stop() {
    Audio* a = Audio::Instance();
    if (!a) return;
    if (musicStarted_) a->StopMusic();
    musicStarted_ = false;
    a->Stop(voice_);
    voice_ = {};
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale, float pitch) {
    // Volume 0.5 with volumeScale 0.5 plays at 0.25. No voice is kept, so Stop can't reach it.
    if (Audio* a = Audio::Instance()) a->PlayOneShot(oneShot, EffectiveVolume(volumeScale), pitch);
}

bool AudioSource::isPlaying() const {
    Audio* a = Audio::Instance();
    if (!a) return false;
    if (musicStarted_) return a->musicPlaying();
    return a->IsPlaying(voice_);
}

void AudioSource::SetVolume(float v) {
    // Stored first, because ApplyVolume reads the field through EffectiveVolume.
    volume = v;
    ApplyVolume();
}

void AudioSource::SetMute(bool m) {
    mute = m;
    ApplyVolume();
}

void AudioSource::ApplyVolume() {
    Audio* a = Audio::Instance();
    if (!a) return;
    if (musicStarted_)
        a->SetMusicVolume(EffectiveVolume());
    else
        a->SetVolume(voice_, EffectiveVolume());
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void RegisterAudioTypes() { TypeRegistry::Register<AudioSource>(); }

}  // namespace engine
