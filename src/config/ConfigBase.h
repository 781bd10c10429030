// ConfigBase<T>: a table of records of class T keyed by a uint32, enumerated
// in entry order. The first record entered under a key wins.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "config/ConfigDataBase.h"
#include "config/InsertionOrderedMap.h"

namespace Assets::Config {

template <class T>
class ConfigBase {
public:
    using Record = T;
    using RecordPtr = std::shared_ptr<T>;

    // Stored in the table stream.
    InsertionOrderedMap<uint32_t, RecordPtr> m_Datas;

    // Ignores a null record and one whose key is already taken. Leaves the
    // list alone.
    void AddData(RecordPtr Data) {
        if (!Data) return;
        const uint32_t key = Data->Key();
        m_Datas.Insert(key, std::move(Data));
    }

    RecordPtr GetData(uint32_t key) const {
        const RecordPtr* found = m_Datas.Find(key);
        return found ? *found : nullptr;
    }

    // Built on the first call and kept: records entered later are not in it.
    // It holds the map's own records, so changes through it are seen by all.
    std::vector<RecordPtr>& GetDataList() {
        if (!_list) {
            _list.emplace();
            _list->reserve(m_Datas.size());
            for (const auto& entry : m_Datas) _list->push_back(entry.second);
        }
        return *_list;
    }

    void DeserializeDataMember() {
        for (const auto& entry : m_Datas) entry.second->DeserializeMember();
    }

protected:
    ConfigBase() = default;

private:
    std::optional<std::vector<RecordPtr>> _list;
};

}  // namespace Assets::Config
