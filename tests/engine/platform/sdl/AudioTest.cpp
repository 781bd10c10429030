// Sound with the dummy driver, and silence when no device opens at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/sdl/AudioSource.h"
#include "engine/platform/sdl/AudioSystem.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A mono 16-bit WAV of a quiet tone.
void WriteWav(const fs::path& file, float seconds) {
    const int rate = 22050;
    const int n = static_cast<int>(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + n * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(n * 2);
    for (int i = 0; i < n; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(i * 0.05))));
}

class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        setenv(name, value, 1);
    }
    ~EnvVar() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

fs::path SoundDir() {
    fs::path d = fs::temp_directory_path() / ("cupdrop-audio-" + std::to_string(::getpid()));
    fs::create_directories(d / "Sound");
    return d;
}

int CountLines(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) ++n;
    return n;
}


TEST(AudioTest, WithoutADeviceEverythingIsSilentAndSaidOnce) {
    Log::Init(true);
    Log::ClearCaptured();
    EnvVar driver("SDL_AUDIODRIVER", "no-such-driver");
    AudioSystem audio(SoundDir());
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(AudioSystem::Instance(), &audio);

    Scene scene("Audio", true);
    GameObject* g = scene.CreateGameObject("Game Manager");
    auto* src = g->AddComponent<AudioSource>();
    src->clip = AudioClip("Sound/win.wav");
    src->Play();
    src->PlayOneShot(AudioClip("Sound/click"));
    EXPECT_FALSE(src->isPlaying());
    audio.PlayMusic(AudioClip("Sound/bgm.ogg"));
    audio.SetMuted(true);
    audio.ApplicationPause(true);
    audio.ApplicationPause(false);
    EXPECT_EQ(audio.playRequests(), 3u);
    std::vector<std::string> lines = Log::TakeCaptured();
    EXPECT_EQ(CountLines(lines, "No audio device"), 1);
    EXPECT_EQ(CountLines(lines, "info: No audio device"), 1);
    EXPECT_EQ(CountLines(lines, "error"), 0);
}

TEST(AudioTest, WithoutAnAudioSystemSourcesDoNothing) {
    ASSERT_EQ(AudioSystem::Instance(), nullptr);
    Scene scene("Audio", true);
    auto* src = scene.CreateGameObject("S")->AddComponent<AudioSource>();
    src->clip = AudioClip("Sound/win.wav");
    src->Play();
    src->PlayOneShot(src->clip);
    EXPECT_FALSE(src->isPlaying());
}

class DummyAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Init(true);
        dir = SoundDir();
        WriteWav(dir / "Sound" / "tone.wav", 2.0f);
    }
    EnvVar driver{"SDL_AUDIODRIVER", "dummy"};
    fs::path dir;
};

TEST_F(DummyAudioTest, ClipsPlayStopAndLoop) {
    AudioSystem audio(dir);
    ASSERT_TRUE(audio.hasDevice());
    AudioVoice v = audio.Play(AudioClip("Sound/tone"), 0.5f);  // the extension is found
    ASSERT_TRUE(v.valid());
    EXPECT_TRUE(audio.IsPlaying(v));
    audio.Stop(v);
    EXPECT_FALSE(audio.IsPlaying(v));

    // A later sound on the same channel does not read as the first one.
    AudioVoice w = audio.Play(AudioClip("Sound/tone.wav"));
    ASSERT_TRUE(w.valid());
    if (w.channel == v.channel) {
        EXPECT_FALSE(audio.IsPlaying(v));
    }
    EXPECT_TRUE(audio.IsPlaying(w));

    Scene scene("Audio", true);
    GameObject* g = scene.CreateGameObject("Cup");
    auto* src = g->AddComponent<AudioSource>();
    src->clip = AudioClip("Sound/tone.wav");
    src->loop = true;
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    g->SetActive(false);  // a disabled source stops its sound
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(DummyAudioTest, PlayOnAwakeAndAMissingClipLoggedOnce) {
    AudioSystem audio(dir);
    Scene scene("Audio", true);
    GameObject* g = scene.CreateInactiveGameObject("Music");
    auto* src = g->AddComponent<AudioSource>();
    src->clip = AudioClip("Sound/tone.wav");
    src->playOnAwake = true;
    EXPECT_FALSE(src->isPlaying());
    g->SetActive(true);
    EXPECT_TRUE(src->isPlaying());

    Log::TakeCaptured();
    src->PlayOneShot(AudioClip("Sound/missing.wav"));
    src->PlayOneShot(AudioClip("Sound/missing.wav"));
    EXPECT_EQ(CountLines(Log::TakeCaptured(), "cannot load"), 1);
}

TEST(AudioClipTest, NamesAndJson) {
    EXPECT_EQ(AudioClip("Sound/DropInCup.ogg").name(), "DropInCup");
    EXPECT_EQ(AudioClip("click").name(), "click");
    AudioClip c;
    LoadContext ctx("clip.json");
    std::vector<std::string> assets;
    ctx.onAsset = [&](const std::string& type, const std::string& path) { assets.push_back(type + ":" + path); };
    FieldTraits<AudioClip>::FromJson(c, "Sound/win.wav", ctx);
    EXPECT_EQ(c.path, "Sound/win.wav");
    EXPECT_EQ(assets, (std::vector<std::string>{"AudioClip:Sound/win.wav"}));
    EXPECT_EQ(FieldTraits<AudioClip>::ToJson(c), "Sound/win.wav");
    FieldTraits<AudioClip>::FromJson(c, nullptr, ctx);
    EXPECT_TRUE(c.empty());
    EXPECT_THROW(FieldTraits<AudioClip>::FromJson(c, 3, ctx), LoadError);
}

}  // namespace
