// Loads packaged tables from the resource folder "Config/", and keeps the
// persisted shop and box files in the data folder.
//
// The shop file carries the player's ownership, so it is never left broken: a
// file that cannot be read (or is larger than any shop table) is moved aside
// ("<file>.unreadable", numbered when there is one already) with an error
// in the log, and the backup kept by the last save, else the packaged table,
// takes its place. Only a missing packaged shop table stops the load.
#pragma once

#include <filesystem>
#include <istream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "config/ConfigConst.h"
#include "config/GachaPoolItem.h"
#include "config/ShopData.h"
#include "config/TableStream.h"
#include "engine/core/Reflection.h"
#include "engine/platform/ResourceLoader.h"

class ConfigLoadTool {
public:
    // The packaged table T of records F, fixed up; null when the resource is
    // missing (silently). A stream that is not a T throws engine::LoadError
    // naming the resource and the place.
    template <class T, class F>
    static std::shared_ptr<T> LoadConfig() {
        const std::string path = ConfigConst::Format(ConfigConst::ConfigLoadPath, F::kShortName);
        auto& loader = engine::ResourceLoader::Instance();
        if (!loader.Find(path)) return nullptr;
        auto bytes = loader.LoadBytes(path);
        if (!bytes) return nullptr;
        return FromBytes<T>(*bytes, path);
    }

    // The table read from `stream`, fixed up; null when no stream is given.
    template <class T, class F>
    static std::shared_ptr<T> LoadConfig(std::istream* stream) {
        if (!stream) return nullptr;
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>()};
        return FromBytes<T>(bytes, std::string("stream of ") + F::kShortName);
    }

    // The shop table from the data folder; on the first start the file is made
    // from the packaged table ("文件不存在！！！" in the log). `replaced` is
    // set when the table did not come from a readable shop file (but from the
    // backup or the packaged table), so the owned list may have gone back.
    static std::shared_ptr<Assets::Config::ShopDataConfig> LoadShopConfig(bool* replaced = nullptr);
    // Copies of the records, entered in order (a repeated ID is dropped), as
    // the shop file. Throws engine::LoadError carrying the cause.
    static void SaveShopConfig(const std::vector<std::shared_ptr<Assets::Config::ShopData>>& arrayList);
    static void SaveBoxConfig(const std::vector<std::shared_ptr<Assets::Config::GachaPoolItem>>& arrayList);

    // "<folder>/ShopData" and "<folder>/ShopData.bytes".
    static std::string BasePath(const char* recordShortName);
    static std::filesystem::path FilePath(const char* recordShortName);
    // Where the n-th unreadable file is set aside: "<file>.unreadable", then
    // "<file>.unreadable.2", ".3", ...; none is ever replaced.
    static std::filesystem::path UnreadableOf(const std::filesystem::path& file, int n = 1);
    // A shop file larger than this is refused unread, as a corrupt one is.
    static constexpr uintmax_t kMaxShopFileBytes = 4u << 20;

private:
    template <class T>
    static std::shared_ptr<T> FromBytes(std::span<const uint8_t> bytes, const std::string& where) {
        std::shared_ptr<T> table;
        try {
            table = TableStream::Read<T>(bytes);
        } catch (const std::exception& e) {
            throw engine::LoadError(where + ": " + e.what());
        }
        table->DeserializeDataMember();
        return table;
    }

    template <class Table>
    static void Save(const char* recordShortName, const std::vector<std::shared_ptr<typename Table::Record>>& list);
    // Null when the file is missing; throws when it cannot be decoded.
    static std::shared_ptr<Assets::Config::ShopDataConfig> ReadShopFile(const std::filesystem::path& file);
    static std::shared_ptr<Assets::Config::ShopDataConfig> RecoverShopFile(const std::filesystem::path& file,
                                                                         const std::string& cause);
    static std::shared_ptr<Assets::Config::ShopDataConfig> PackagedShop();
};
