// ConstStringData: one screen text in Chinese and English. Authors write line
// breaks as backslash-n or "/n"; the fix-up after loading turns them into real
// ones. ConstStringDataConfig is its table.
#pragma once

#include <cstdint>
#include <string>

#include "config/ConfigBase.h"
#include "config/RecordField.h"

namespace Assets::Config {

class ConstStringData : public ConfigDataBase {
public:
    static constexpr const char* kShortName = "ConstStringData";

    uint32_t ID = 0;
    std::string CN;
    std::string EN;

    uint32_t Key() const override { return ID; }
    void DeserializeMember() override;

    // The authors' note: stored, never shown.
    const std::string& Des() const { return des; }
    void SetDes(std::string text) { des = std::move(text); }

    static const RecordFields<ConstStringData>& Fields();

private:
    std::string des;
};

class ConstStringDataConfig : public ConfigBase<ConstStringData> {
public:
    static constexpr const char* kShortName = "ConstStringDataConfig";
};

}  // namespace Assets::Config
