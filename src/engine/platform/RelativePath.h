// The one rule for names that come from outside and must stay inside a folder
// (data-folder files, asset paths).
#pragma once

#include <string_view>

namespace engine {

// True for a relative path of non-empty parts separated by "/", none of them
// "." or "..", with no backslash (a separator elsewhere) and no NUL.
bool IsConfinedRelativePath(std::string_view path);

}  // namespace engine
