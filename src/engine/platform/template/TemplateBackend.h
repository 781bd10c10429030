// What a platform backend provides, written as one that does nothing: copy this
// folder to platform/<name>/, fill in every function, and have app/ add the new
// systems instead of platform/sdl's. It compiles with the engine, so it stays in
// step with the interfaces it spells out. The desktop and browser backend
// (platform/sdl) is the worked example of each part.
//
//   part               interface                 desktop / browser (platform/sdl)
//   window, GL context  the functions RenderSystem  Window (SDL2 + GLES 3.0 / WebGL2)
//                       calls, listed below
//   input events        an EngineSystem that feeds  InputSystem
//                       engine::Input in PollInput
//   audio device        engine::Audio               AudioSystem (SDL2_mixer)
//   data folder         DataFolder::SetOverride     $XDG_DATA_HOME/cupdrop, or
//                       (the app's files folder)    the browser's IndexedDB-backed folder
//   clock               Engine::Run (its own loop)  Run on the desktop,
//                       or RunWallClockFrame(dt)    RunWallClockFrame from the
//                       from the host's callback    browser's frame callback
//   device services     DeviceServices, Screen      the desktop's stand-ins
//                       (vibrate, URL, language,
//                       safe area)
#pragma once

#include "engine/audio/Audio.h"
#include "engine/core/AppControl.h"
#include "engine/core/EngineSystem.h"

namespace engine::platform_template {

// The window and its GL context. RenderSystem takes a `Window&` and calls:
//   bool isOpen() const; bool offscreen() const;    whether to draw and to present
//   bool isGles() const;                            GLES 3.0 (or desktop GL 3.3 core)
//   void* GetProcAddress(const char* name) const;   GL function lookup
//   void MakeCurrent() const; void SwapBuffers() const;
//   int drawableWidth() const; int drawableHeight() const;   in pixels
// and the window sets engine::Screen (SetSize, SetSafeArea) when it opens and
// whenever its size changes. A backend provides its own Window.cpp with the
// platform/sdl/Window.h declarations (Open, Close, failure, the above).
class TemplateWindow {
public:
    bool Open();
    bool isOpen() const { return false; }
};

// Input: once a frame, before anything else runs (phase 1 of the frame).
class TemplateInput : public EngineSystem {
public:
    explicit TemplateInput(AppControl& app) : app_(app) {}
    // Reads the platform's events and reports them:
    //   engine::Input::PointerPress/PointerMove/PointerRelease(pixels, origin bottom-left)
    //     for the mouse's left button or the first touch;
    //   engine::Input::BackKey() for Escape or the phone's back key;
    //   app_.SetPaused(true/false) when focus is lost or the app is hidden, and back;
    //   app_.RequestQuit() when the window closes or the app is ended;
    //   engine::Screen::SetSize(...) when the drawable size changed.
    void PollInput() override;

private:
    AppControl& app_;
};

// Sound: every call accepted and counted (the base class does the counting),
// nothing heard. A real backend plays the clip (its path is under the asset
// root; without an extension .wav and then .ogg are tried) and answers
// IsPlaying for the voices it handed out.
class TemplateAudio : public EngineSystem, public Audio {
public:
    bool hasDevice() const override { return false; }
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
    // The app went to the background and back; quitting.
    void ApplicationPause(bool paused) override;
    void ApplicationQuit() override;
};

}  // namespace engine::platform_template
