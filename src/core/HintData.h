// HintData: a toast text taken apart into the main text, an icon name and the
// text after the icon. The form is "main#icon#after"; with fewer than two "#"
// the whole text is the main text.
#pragma once

#include <string>

class HintData {
public:
    explicit HintData(const std::string& str) { ParserInfo(str); }

    std::string info;      // main text
    std::string info2;     // text after the icon
    std::string iconName;  // sprite name of the icon; empty for none

    static constexpr char kSeparator = '#';

private:
    void ParserInfo(const std::string& str);
};
