/*
 * Logs each record of the sample table at start, then the first one again through a keyed lookup;
 * a missing or empty table logs nothing.
 */
#include "config/ConfigUseSample.h"

#include "engine/core/Log.h"

void ConfigUseSample::Start() {
    if (!TestConfigData) return;
    auto& list = TestConfigData->GetDataList();
    if (list.empty()) return;
    for (const auto& record : list) spdlog::info("{} {}  {}", record->ID, record->Content, record->Name);
    if (auto first = TestConfigData->GetData(list.front()->Key()))
        spdlog::info("{} {} {}", first->ID, first->Content, first->Name);
}
