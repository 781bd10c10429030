// Asset names that come from table data ("Icon", "Model") and are put after a
// category folder ("Image/Model/", "prefab/Model/"). A name that could reach
// outside that folder is refused: the loader treats it as a missing asset.
#pragma once

#include <string_view>

class AssetName {
public:
    // Non-empty, no "/" or "\" (so no sub-folder and no absolute path), not
    // "." or "..", no NUL or other control character.
    static bool IsPlain(std::string_view name);
};
