#include "core/GameSound.h"

#include "core/ResourceManager.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/platform/sdl/AudioSystem.h"

bool SoundOn() { return engine::PreferencesStore::Instance().GetInt("sfxindex") == 0; }

void PlayNamedSound(const std::string& name, float volume, float pitch) {
    engine::AudioSystem* audio = engine::AudioSystem::Instance();
    if (!audio || name.empty() || !SoundOn()) return;
    ResourceManager* resources = ResourceManager::Instance();
    if (!resources) return;
    if (std::shared_ptr<engine::AudioClip> clip = resources->LoadAudioClip(name)) audio->PlayOneShot(*clip, volume, pitch);
}
