// The asset folder of each kind of packaged resource, and fixed asset names.
#pragma once

namespace GlobalConst {

inline constexpr const char* PATH_UI = "Prefabs/UI/";
inline constexpr const char* PATH_SOUND = "Sound/";
inline constexpr const char* PATH_IMAGE = "sprite/";
inline constexpr const char* PATH_TEXTURE = "Texture/";
inline constexpr const char* PATH_ATLAS = "Atlas/";
inline constexpr const char* PATH_SKINSHOW = "Image/Model/";
inline constexpr const char* PATH_SKIN = "prefab/Model/";
inline constexpr const char* PATH_CONFIG = "Config/";
inline constexpr const char* PATH_EFFECT = "Effect/";
inline constexpr const char* PATH_FONT = "Font/";
inline constexpr const char* PATH_ANIMATOR = "Animator/";

inline constexpr const char* SOUND_BGM = "Sound/Bgm";

}  // namespace GlobalConst
