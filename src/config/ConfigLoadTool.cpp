#include "config/ConfigLoadTool.h"

#include "config/SafeFile.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

using Assets::Config::GachaPoolItem;
using Assets::Config::GachaPoolItemConfig;
using Assets::Config::ShopData;
using Assets::Config::ShopDataConfig;

namespace fs = std::filesystem;

std::string ConfigLoadTool::BasePath(const char* recordShortName) {
    std::string base = ConfigConst::DestinationPath();
    std::string pattern = "{0}/" + std::string(recordShortName);
    return ConfigConst::Format(pattern, base);
}

fs::path ConfigLoadTool::FilePath(const char* recordShortName) {
    return ConfigConst::Format("{0}.bytes", BasePath(recordShortName));
}

fs::path ConfigLoadTool::UnreadableOf(const fs::path& file, int n) {
    return fs::path(file.string() + ".unreadable" + (n > 1 ? "." + std::to_string(n) : ""));
}

template <class Table>
void ConfigLoadTool::Save(const char* recordShortName,
                          const std::vector<std::shared_ptr<typename Table::Record>>& list) {
    using R = typename Table::Record;
    const fs::path file = FilePath(recordShortName);
    try {
        Table table;
        for (const auto& source : list) {
            if (!source) continue;
            auto copy = std::make_shared<R>();
            for (const auto& field : R::Fields()) field.CopyInto(*copy, *source);
            copy->SetNullTexts(source->NullTexts());
            table.AddData(std::move(copy));
        }
        const std::vector<uint8_t> bytes = TableStream::Write(table);
        engine::DataFolder::Current().Ensure();
        SafeFile::Replace(file, bytes);
    } catch (const std::exception& e) {
        throw engine::LoadError(std::string("saving ") + file.string() + ": " + e.what());
    }
}

void ConfigLoadTool::SaveShopConfig(const std::vector<std::shared_ptr<ShopData>>& arrayList) {
    Save<ShopDataConfig>(ShopData::kShortName, arrayList);
}

void ConfigLoadTool::SaveBoxConfig(const std::vector<std::shared_ptr<GachaPoolItem>>& arrayList) {
    Save<GachaPoolItemConfig>(GachaPoolItem::kShortName, arrayList);
}

std::shared_ptr<ShopDataConfig> ConfigLoadTool::ReadShopFile(const fs::path& file) {
    auto bytes = SafeFile::Read(file, kMaxShopFileBytes);
    if (!bytes) return nullptr;
    try {
        return TableStream::Read<ShopDataConfig>(*bytes);
    } catch (const std::exception& e) {
        throw engine::LoadError(file.string() + ": " + e.what());
    }
}

std::shared_ptr<ShopDataConfig> ConfigLoadTool::PackagedShop() {
    auto packaged = LoadConfig<ShopDataConfig, ShopData>();
    if (!packaged)
        throw engine::LoadError(ConfigConst::Format(ConfigConst::ConfigLoadPath, ShopData::kShortName) +
                                ": the packaged shop table is missing");
    return packaged;
}

std::shared_ptr<ShopDataConfig> ConfigLoadTool::LoadShopConfig(bool* replaced) {
    const fs::path file = FilePath(ShopData::kShortName);
    if (replaced) *replaced = false;
    auto recover = [&](const std::string& cause) {
        if (replaced) *replaced = true;
        return RecoverShopFile(file, cause);
    };
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        // A save interrupted between keeping the backup and the rename cannot
        // happen (the backup is a second name), but a file removed by hand
        // still has its backup: prefer the player's items to a fresh table.
        if (fs::exists(SafeFile::BackupOf(file), ec)) return recover("the file is missing");
        spdlog::info("文件不存在！！！{}", BasePath(ShopData::kShortName));
        // A first start, or a player whose files were both removed.
        if (replaced) *replaced = true;
        auto packaged = PackagedShop();
        try {
            SaveShopConfig(packaged->GetDataList());
        } catch (const std::exception& e) {
            // A folder that cannot be written must not stop every start.
            spdlog::error("{}", e.what());
            return packaged;
        }
    }
    try {
        if (auto table = ReadShopFile(file)) return table;
        return recover("the file vanished while loading");
    } catch (const std::exception& e) {
        return recover(e.what());
    }
}

std::shared_ptr<ShopDataConfig> ConfigLoadTool::RecoverShopFile(const fs::path& file, const std::string& cause) {
    std::error_code ec;
    if (fs::exists(file, ec)) {
        // Each unreadable file is kept under a name of its own, so a second
        // one does not replace the copy of the first.
        int n = 1;
        while (fs::exists(UnreadableOf(file, n), ec) || fs::is_symlink(UnreadableOf(file, n), ec)) ++n;
        const fs::path aside = UnreadableOf(file, n);
        fs::rename(file, aside, ec);
        if (ec) fs::remove(file, ec);
        spdlog::error("shop file {} cannot be read ({}); moved to {}", file.string(), cause, aside.string());
    } else {
        spdlog::error("shop file {}: {}", file.string(), cause);
    }

    std::shared_ptr<ShopDataConfig> table;
    const fs::path backup = SafeFile::BackupOf(file);
    try {
        table = ReadShopFile(backup);
        if (table) spdlog::error("shop file {}: using its backup {}", file.string(), backup.string());
    } catch (const std::exception& e) {
        spdlog::error("shop file backup {} cannot be read either ({})", backup.string(), e.what());
    }
    if (!table) {
        spdlog::error("shop file {}: starting again from the packaged table", file.string());
        table = PackagedShop();
    }
    // Put a good file back; if even that fails the game still runs on the
    // table in memory and the next save tries again.
    try {
        SaveShopConfig(table->GetDataList());
    } catch (const std::exception& e) {
        spdlog::error("{}", e.what());
    }
    return table;
}
