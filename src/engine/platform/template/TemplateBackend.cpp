#include "engine/platform/template/TemplateBackend.h"

#include <algorithm>

namespace engine::platform_template {

// Creates the window and a GLES 3.0 context, then sets engine::Screen; false
// (with the reason kept for failure()) when the platform has none.
bool TemplateWindow::Open() { return false; }

void TemplateInput::PollInput() {
    // for each platform event: report it as the header lists.
    (void)app_;
}

AudioVoice TemplateAudio::Play(const AudioClip& clip, float volume, bool loop, float pitch) {
    CountPlay(clip, volume, pitch);  // first, sounding or not
    (void)loop;
    return {};  // a voice with the platform's channel when it plays
}

void TemplateAudio::Stop(const AudioVoice& voice) { (void)voice; }
bool TemplateAudio::IsPlaying(const AudioVoice& voice) const {
    (void)voice;
    return false;  // true while the voice handed out by Play still sounds
}
void TemplateAudio::SetVolume(const AudioVoice& voice, float volume) { (void)voice, (void)volume; }

void TemplateAudio::PlayMusic(const AudioClip& clip, float volume, bool loop) {
    CountMusic();
    (void)clip, (void)volume, (void)loop;
}

void TemplateAudio::StopMusic() {}
void TemplateAudio::SetMusicVolume(float volume) { (void)volume; }
bool TemplateAudio::musicPlaying() const { return false; }

// Every playing sound is heard at its own volume times the master one; muted, at none.
void TemplateAudio::SetMasterVolume(float volume) { master_ = std::clamp(volume, 0.0f, 1.0f); }
void TemplateAudio::SetMuted(bool muted) { muted_ = muted; }

void TemplateAudio::ApplicationPause(bool paused) { (void)paused; }
void TemplateAudio::ApplicationQuit() {}

}  // namespace engine::platform_template
