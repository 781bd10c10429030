/*
 * Builds the strings that locate and name tables, from the arguments or the current data folder,
 * and keeps nothing between calls.
 */
#include "config/ConfigConst.h"

#include "engine/platform/DataFolder.h"

std::string ConfigConst::DestinationPath() { return engine::DataFolder::Current().root().string(); }

std::string ConfigConst::ShortName(std::string_view fullName) {
    size_t dot = fullName.rfind('.');
    return std::string(dot == std::string_view::npos ? fullName : fullName.substr(dot + 1));
}

std::string ConfigConst::Format(std::string_view pattern, std::string_view arg) {
    std::string out(pattern);
    // Only the first "{0}" is filled; a pattern without one comes back unchanged.
    size_t pos = out.find("{0}");
    if (pos != std::string::npos) out.replace(pos, 3, arg);
    return out;
}
