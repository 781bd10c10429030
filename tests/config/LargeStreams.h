// Large table streams for the memory checks and the memory benchmark: two
// hostile ones that once made the reader hold hundreds of times their size,
// and a large valid shop table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/NrbfWriter.h"
#include "config/ShopData.h"
#include "config/TableStream.h"

namespace config_test {

// About `bytes` of stream: a class of 2,000 members, then records of it that
// are nothing but one run of nulls each (14 bytes standing for 2,000 values).
inline std::vector<uint8_t> NullRunStream(size_t bytes) {
    constexpr int kMembers = 2000;
    nrbf::Writer w;
    w.Header(1);
    w.ClassWithMembersAndTypes(
        1, "Wide", std::vector<nrbf::MemberType>(kMembers, {"m", nrbf::BinaryType::Object, nrbf::PrimitiveType::None, {}, 0}),
        0);
    w.U8(14);  // ObjectNullMultiple: every member
    w.I32(kMembers);
    for (int32_t id = 2; w.bytes().size() + 15 <= bytes; ++id) {
        w.ClassWithId(id, 1);
        w.U8(14);
        w.I32(kMembers);
    }
    w.MessageEnd();
    return std::move(w.bytes());
}

// A root array of `count` Booleans, one byte each: valid, but not a table.
inline std::vector<uint8_t> BooleanArrayStream(size_t count) {
    nrbf::Writer w;
    w.Header(1);
    w.U8(15);  // ArraySinglePrimitive
    w.I32(1);
    w.I32(static_cast<int32_t>(count));
    w.U8(static_cast<uint8_t>(nrbf::PrimitiveType::Boolean));
    w.bytes().resize(w.bytes().size() + count, 1);
    w.MessageEnd();
    return std::move(w.bytes());
}

// A shop table of `records` items with names of their own, about 100 bytes of
// stream per item (100,000 items: about 10 MB).
inline Assets::Config::ShopDataConfig LargeShopTable(int records) {
    Assets::Config::ShopDataConfig table;
    for (int i = 0; i < records; ++i) {
        auto r = std::make_shared<Assets::Config::ShopData>();
        r->ID = static_cast<uint32_t>(100001 + i);
        r->Describe_CN = "皮肤" + std::to_string(i);
        r->Describe_EN = "Skin " + std::to_string(i);
        r->Icon = "char_" + std::to_string(r->ID);
        r->Model = r->Icon;
        r->BuyType = i % 3 == 2 ? 5 : i % 3 + 1;
        r->Price = static_cast<uint32_t>(100 * (i % 20));
        r->Type = static_cast<uint32_t>(i % 2 + 1);
        r->Had = i % 7 == 0 ? 1 : 0;
        table.AddData(r);
    }
    return table;
}

}  // namespace config_test
