/*
 * Checks a name byte by byte; unsigned bytes let UTF-8 text pass.
 */
#include "config/AssetName.h"

bool AssetName::IsPlain(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}
