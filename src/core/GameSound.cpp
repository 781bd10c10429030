/*
 * Plays a clip once by name, provided audio, the stored switch and the resource manager allow it.
 */
#include "core/GameSound.h"

#include "core/ResourceManager.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/audio/Audio.h"

bool SoundOn() { return engine::PreferencesStore::Instance().GetInt("sfxindex") == 0; }

void PlayNamedSound(const std::string& name, float volume, float pitch) {
    engine::Audio* audio = engine::Audio::Instance();
    // Tested before loading, so no clip is loaded while sound is off.
    if (!audio || name.empty() || !SoundOn()) return;
    ResourceManager* resources = ResourceManager::Instance();
    if (!resources) return;
    if (std::shared_ptr<engine::AudioClip> clip = resources->LoadAudioClip(name)) audio->PlayOneShot(*clip, volume, pitch);
}
