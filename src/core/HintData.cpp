#include "core/HintData.h"

void HintData::ParserInfo(const std::string& str) {
    const size_t first = str.find(kSeparator);
    const size_t last = str.rfind(kSeparator);
    // A lone "#" is part of the text, not a separator.
    if (first == std::string::npos || first == last) {
        info = str;
        return;
    }
    info = str.substr(0, first);
    // Inner separators belong to the icon name.
    iconName = str.substr(first + 1, last - first - 1);
    info2 = str.substr(last + 1);
}
