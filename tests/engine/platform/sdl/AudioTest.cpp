// Sound with the dummy driver, and silence when no device opens at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include "../../TestFolder.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/audio/AudioSource.h"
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
    // The RIFF size counts everything after this field: 36 bytes of header plus two per sample.
    // For 2 s that is 44100 samples, 88200 bytes of data and a size of 88236.
    u32(36 + n * 2);
    out.write("WAVEfmt ", 8);
    // A 16-byte format chunk follows: PCM, one channel, the sample rate, bytes per second, 2 bytes
    // per sample frame and 16 bits per sample. These must agree with each other, so a change to
    // the channels or the width touches several of them and both sizes.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(n * 2);
    // A step of 0.05 radians at 22050 Hz gives a tone of about 175 Hz. The value goes through
    // int16_t first because converting a negative floating-point number straight to an unsigned
    // type is undefined.
    for (int i = 0; i < n; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(i * 0.05))));
}

// Sets an environment variable for as long as the object lives, then restores the earlier state.
// Objects for the same name must end in reverse order of creation, as nested scopes do.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv can invalidate the pointer. had_ keeps a variable
        // that was set but empty apart from one that was not set.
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
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// An asset folder with an empty "Sound" folder in it.
struct SoundFolder : enginetest::TestFolder {
    SoundFolder() : enginetest::TestFolder("cupdrop-audio-") { fs::create_directories(path() / "Sound"); }
};

// Counts matching lines, not matches within a line, so a test can require that a message was
// logged exactly once.
int CountLines(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) ++n;
    return n;
}


TEST(AudioTest, WithoutADeviceEverythingIsSilentAndSaidOnce) {
    Log::Init(true);
    Log::ClearCaptured();
    // Has to come before the AudioSystem, which picks its driver when it is built. It is also
    // destroyed after it, so the variable stays put for the system's whole life.
    EnvVar driver("SDL_AUDIODRIVER", "no-such-driver");
    SoundFolder folder;
    AudioSystem audio(folder.path());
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
    // Play, PlayOneShot and PlayMusic each count as a request even though nothing sounds; muting
    // and pausing do not.
    EXPECT_EQ(audio.playRequests(), 3u);
    std::vector<std::string> lines = Log::TakeCaptured();
    EXPECT_EQ(CountLines(lines, "No audio device"), 1);
    // Together with the line above, this means the one message is at info level: running without a
    // device is not treated as an error.
    EXPECT_EQ(CountLines(lines, "info: No audio device"), 1);
    EXPECT_EQ(CountLines(lines, "error"), 0);
}

TEST(AudioTest, WithoutAnAudioSystemSourcesDoNothing) {
    // Holds only if systems built by earlier tests in this process took themselves off as the
    // instance when destroyed.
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
        WriteWav(dir / "Sound" / "tone.wav", 2.0f);
    }
    // The members are initialised in this order: the driver is set before a test body builds its
    // AudioSystem, and dir is taken from folder, so it must come after it.
    EnvVar driver{"SDL_AUDIODRIVER", "dummy"};
    SoundFolder folder;
    fs::path dir = folder.path();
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
    // The mixer may or may not reuse the channel. If it does, the old voice must be told apart
    // from the new one by more than its channel number.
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
    // Created inactive so that the clip and playOnAwake can be set before the source wakes;
    // activating it below is what starts the sound.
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
    // The second attempt fails as well but adds no line, so a sound missing in a busy scene does
    // not flood the log.
    EXPECT_EQ(CountLines(Log::TakeCaptured(), "cannot load"), 1);
}

TEST_F(DummyAudioTest, APitchedClipIsHigherAndShorter) {
    AudioSystem audio(dir);
    ASSERT_TRUE(audio.hasDevice());
    // The same 2 s tone at once as made and four times as high: both advance
    // together in the mixer, so the high one runs out at a quarter of the way.
    AudioVoice low = audio.Play(AudioClip("Sound/tone.wav"), 0.5f);
    AudioVoice high = audio.Play(AudioClip("Sound/tone.wav"), 0.5f, false, 4.0f);
    ASSERT_TRUE(low.valid());
    ASSERT_TRUE(high.valid());
    // At pitch 4 the 2 s tone lasts about 0.5 s. The loop waits up to 5 s but leaves as soon as
    // the high voice ends, while the low one should have about 1.5 s left.
    for (int i = 0; i < 500 && audio.IsPlaying(high); ++i) SDL_Delay(10);
    EXPECT_FALSE(audio.IsPlaying(high));
    EXPECT_TRUE(audio.IsPlaying(low));

    // What was asked for is kept, with the pitch held to its range.
    audio.PlayOneShot(AudioClip("Sound/tone.wav"), 0.3f, 40.0f);
    audio.PlayOneShot(AudioClip("Sound/tone.wav"), 0.3f, std::nanf(""));
    // Entries are kept oldest first: the low voice, the high voice, then the two one-shots. Their
    // pitches of 40 and NaN are recorded as 4 and 1.
    ASSERT_EQ(audio.recentPlays().size(), 4u);
    EXPECT_FLOAT_EQ(audio.recentPlays()[1].pitch, 4.0f);
    EXPECT_FLOAT_EQ(audio.recentPlays()[2].pitch, 4.0f);
    EXPECT_FLOAT_EQ(audio.recentPlays()[3].pitch, 1.0f);
    EXPECT_FLOAT_EQ(audio.recentPlays()[0].volume, 0.5f);
    // Adds a full list's worth to the four entries already there, so the size check fails unless
    // old ones are dropped.
    for (size_t i = 0; i < AudioSystem::kRecentPlays; ++i) audio.PlayOneShot(AudioClip("Sound/tone.wav"), 0.0f, 0.5f);
    EXPECT_EQ(audio.recentPlays().size(), AudioSystem::kRecentPlays);
}

// The game's own sounds, as packaged.
TEST_F(DummyAudioTest, EveryPackagedSoundLoads) {
    AudioSystem audio(CUPDROP_ASSET_DIR);
    ASSERT_TRUE(audio.hasDevice());
    Log::TakeCaptured();
    int n = 0;
    for (const auto& e : fs::directory_iterator(fs::path(CUPDROP_ASSET_DIR) / "Sound")) {
        ++n;
        EXPECT_EQ(e.path().extension(), ".ogg") << e.path();
        std::string clip = "Sound/" + e.path().filename().string();
        AudioVoice v = audio.Play(AudioClip(clip), 0.0f, false, 1.5f);
        EXPECT_TRUE(v.valid()) << clip;
        // Gives the channel back, so the number of files in the folder does not matter to the
        // mixer's limited channels.
        audio.Stop(v);
    }
    // An empty folder would otherwise pass without a single sound being checked.
    EXPECT_GT(n, 0);
    EXPECT_EQ(CountLines(Log::TakeCaptured(), "cannot load"), 0);
}

// The music loops: its last sample runs on into its first as smoothly as the
// music moves anywhere else, so the loop point cannot be heard as a click.
TEST(PackagedMusic, LoopsForAMinuteWithoutASeam) {
    const std::string file = std::string(CUPDROP_ASSET_DIR) + "/Sound/Bgm.ogg";
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(file.c_str(), &vf), 0) << file;
    const vorbis_info* info = ov_info(&vf, -1);
    ASSERT_NE(info, nullptr);
    // The info belongs to the decoder, so what is needed later is copied before ov_clear.
    const int channels = info->channels;
    const long rate = info->rate;
    std::vector<float> first;  // channel 0
    float** pcm = nullptr;
    int section = 0;
    // Each call gives at most 4096 samples per channel, and zero at the end or a negative value on
    // error stops the loop. The samples sit in the decoder's own buffer, so they are copied before
    // the next call.
    for (long got; (got = ov_read_float(&vf, &pcm, 4096, &section)) > 0;)
        for (long i = 0; i < got; ++i) first.push_back(pcm[0][i]);
    ov_clear(&vf);
    ASSERT_GE(channels, 1);
    ASSERT_GT(first.size(), 2u);
    EXPECT_GE(static_cast<double>(first.size()) / static_cast<double>(rate), 60.0) << "at least a minute";

    std::vector<float> steps;
    for (size_t i = 0; i + 1 < first.size(); ++i) steps.push_back(std::abs(first[i + 1] - first[i]));
    // Finds the step that about 99.9% of all steps do not exceed, without a full sort. In a minute
    // at 44100 Hz some 2600 steps may be larger, so a few sharp attacks do not loosen the limit
    // for the seam.
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 999 / 1000), steps.end());
    const float loudStep = steps[steps.size() * 999 / 1000];
    // When the track loops, the first sample follows the last, so this is the step heard at the
    // join.
    const float seam = std::abs(first.front() - first.back());
    EXPECT_GT(loudStep, 0.0f) << "the music is not silent";
    EXPECT_LT(seam, loudStep) << "the loop point jumps by more than the music ever moves";
}

TEST(AudioClipTest, NamesAndJson) {
    EXPECT_EQ(AudioClip("Sound/DropInCup.ogg").name(), "DropInCup");
    EXPECT_EQ(AudioClip("click").name(), "click");
    AudioClip c;
    LoadContext ctx("clip.json");
    std::vector<std::string> assets;
    // Reading a clip also reports its type and path to the context, here collected as
    // "AudioClip:Sound/win.wav".
    ctx.onAsset = [&](const std::string& type, const std::string& path) { assets.push_back(type + ":" + path); };
    FieldTraits<AudioClip>::FromJson(c, "Sound/win.wav", ctx);
    EXPECT_EQ(c.path, "Sound/win.wav");
    EXPECT_EQ(assets, (std::vector<std::string>{"AudioClip:Sound/win.wav"}));
    EXPECT_EQ(FieldTraits<AudioClip>::ToJson(c), "Sound/win.wav");
    // A JSON null clears the clip that was set above, whereas a value of the wrong kind, such as
    // the 3 below, throws.
    FieldTraits<AudioClip>::FromJson(c, nullptr, ctx);
    EXPECT_TRUE(c.empty());
    EXPECT_THROW(FieldTraits<AudioClip>::FromJson(c, 3, ctx), LoadError);
}

}  // namespace
