// Message ids of the message centre.
#pragma once

#include <cstdint>

struct MessageID {
    static constexpr uint32_t UI_TEST_CHANGE_NAME = 1;
    static constexpr uint32_t UI_GAME_SHOW_MESSAGEBOX = 2;
    static constexpr uint32_t UI_GAME_SHOW_HINT = 3;
    static constexpr uint32_t UI_GAME_BTN_HINT = 4;
};
