// Table streams come from the data folder (the shop and box files), so any
// bytes may reach the reader. Every table class reads the same bytes; one that
// reads must write back to a stream that reads as the same records.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>

#include "config/BoxData.h"
#include "config/ConstStringData.h"
#include "config/GachaPoolItem.h"
#include "config/ShopData.h"
#include "config/TableStream.h"
#include "config/TestConfigData.h"

namespace {

template <class R>
bool SameRecord(const R& a, const R& b) {
    for (const auto& f : R::Fields()) {
        switch (f.kind) {
        case Assets::Config::FieldKind::UInt32: if (a.*f.u32 != b.*f.u32) return false; break;
        case Assets::Config::FieldKind::Int32: if (a.*f.i32 != b.*f.i32) return false; break;
        case Assets::Config::FieldKind::Bool: if (a.*f.b != b.*f.b) return false; break;
        case Assets::Config::FieldKind::String: if (a.*f.str != b.*f.str) return false; break;
        }
    }
    return true;
}

template <class Table>
void ReadAs(std::span<const uint8_t> bytes) {
    std::shared_ptr<Table> table;
    try {
        table = TableStream::Read<Table>(bytes);
    } catch (const nrbf::Error&) {
        return;
    }
    const std::vector<uint8_t> written = TableStream::Write(*table);
    std::shared_ptr<Table> again;
    try {
        again = TableStream::Read<Table>(written);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: a written table does not read back: %s\n", Table::kShortName, e.what());
        std::abort();
    }
    bool same = again->m_Datas.size() == table->m_Datas.size();
    for (auto a = table->m_Datas.begin(), b = again->m_Datas.begin(); same && a != table->m_Datas.end(); ++a, ++b)
        same = a->first == b->first && SameRecord(*a->second, *b->second);
    if (!same) {
        std::fprintf(stderr, "%s: a written table reads back different\n", Table::kShortName);
        std::abort();
    }
    // The fix-ups the game runs on every packaged table.
    table->DeserializeDataMember();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    // Decoding fails the same way for every table class; try it once.
    try {
        nrbf::Reader(bytes).Read();
    } catch (const nrbf::Error&) {
        return 0;
    }
    ReadAs<Assets::Config::ShopDataConfig>(bytes);
    ReadAs<Assets::Config::BoxDataConfig>(bytes);
    ReadAs<Assets::Config::GachaPoolItemConfig>(bytes);
    ReadAs<Assets::Config::ConstStringDataConfig>(bytes);
    ReadAs<Assets::Config::TestConfigDataConfig>(bytes);
    return 0;
}
