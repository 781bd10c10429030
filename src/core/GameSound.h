// The game's sound switch and its named sounds. The stored "sfxindex" is 0
// while sound is on (the default) and 1 when the player switched it off.
#pragma once

#include <string>

// Sound is on while the stored "sfxindex" is 0.
bool SoundOn();

// Plays a sound of the "Sound/" folder by name once at the given volume and
// pitch (1 as made), unless the sound switch is off. A name with no file
// plays nothing (the resource manager logs it).
void PlayNamedSound(const std::string& name, float volume = 1.0f, float pitch = 1.0f);
