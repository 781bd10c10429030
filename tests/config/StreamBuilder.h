// Hand-made table streams for the reader's tests: the pieces of the graph the
// .NET formatter writes, each of which a test can leave out or spoil.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/NrbfWriter.h"
#include "config/TableStream.h"

namespace config_test {

using nrbf::BinaryType;
using nrbf::PrimitiveType;

inline std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(CUPDROP_CONFIG_FIXTURES) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StreamBuilder {
public:
    static constexpr int32_t kLibrary = 2;

    nrbf::Writer w;
    size_t Mark() { return w.bytes().size(); }
    std::vector<uint8_t>& bytes() { return w.bytes(); }

    void Begin(int32_t rootId = 1) {
        w.Header(rootId);
        w.Library(kLibrary, TableStream::kLibraryName);
    }
    // The root table object whose map is `mapRef`.
    void Root(const std::string& table = "ShopDataConfig", int32_t id = 1) {
        w.ClassWithMembersAndTypes(id, TableStream::FullName(table),
                                   {{"m_Datas", BinaryType::Object, PrimitiveType::None, {}, 0}}, kLibrary);
    }
    void Map(int32_t id, int32_t hashSize, bool withPairs) {
        std::vector<nrbf::MemberType> members{
            {"Version", BinaryType::Primitive, PrimitiveType::Int32, {}, 0},
            {"Comparer", BinaryType::Object, PrimitiveType::None, {}, 0},
            {"HashSize", BinaryType::Primitive, PrimitiveType::Int32, {}, 0}};
        if (withPairs) members.push_back({"KeyValuePairs", BinaryType::Object, PrimitiveType::None, {}, 0});
        w.ClassWithMembersAndTypes(id, TableStream::DictionaryName("ShopData", TableStream::kLibraryName), members, 0);
        w.I32(1);
        w.Null();
        w.I32(hashSize);
    }
    void PairsArray(int32_t id, int32_t length) {
        w.SystemClassArray(id, length, TableStream::PairName("ShopData", TableStream::kLibraryName));
    }
    // An inline pair; the first one carries the metadata, under id `firstPair`.
    void Pair(int32_t id, int32_t firstPair, uint32_t key) {
        if (id == firstPair)
            w.ClassWithMembersAndTypes(id, TableStream::PairName("ShopData", TableStream::kLibraryName),
                                       {{"key", BinaryType::Primitive, PrimitiveType::UInt32, {}, 0},
                                        {"value", BinaryType::Object, PrimitiveType::None, {}, 0}},
                                       0);
        else
            w.ClassWithId(id, firstPair);
        w.U32(key);
    }
    // A ShopData record's member list header; the nine values follow.
    void ShopHeader(int32_t id, PrimitiveType idType = PrimitiveType::UInt32, bool withHad = true) {
        std::vector<nrbf::MemberType> m{{"ID", BinaryType::Primitive, idType, {}, 0}};
        for (const char* s : {"Describe_CN", "Describe_EN", "Icon", "Model"})
            m.push_back({s, BinaryType::String, PrimitiveType::None, {}, 0});
        for (const char* s : {"BuyType", "Price", "Type", "Had"})
            if (withHad || std::string(s) != "Had") m.push_back({s, BinaryType::Primitive, PrimitiveType::UInt32, {}, 0});
        w.ClassWithMembersAndTypes(id, TableStream::FullName("ShopData"), m, kLibrary);
    }
    void ShopValues(uint32_t id, int32_t firstStringId, bool withHad = true) {
        w.U32(id);
        w.ObjectString(firstStringId, "名字");
        w.Reference(firstStringId);
        w.Null();
        w.ObjectString(firstStringId + 1, "char_" + std::to_string(id));
        w.U32(1);
        w.U32(100);
        w.U32(1);
        if (withHad) w.U32(0);
    }

    // A whole valid table of one record with key `key`: root 1, map 3, pairs 5,
    // pair -6, record 7, strings 8 and 9.
    void OneRecordTable(uint32_t key = 7) {
        Begin();
        Root();
        w.Reference(3);
        Map(3, 3, true);
        w.Reference(5);
        PairsArray(5, 1);
        Pair(-6, -6, key);
        w.Reference(7);
        ShopHeader(7);
        ShopValues(key, 8);
        w.MessageEnd();
    }
};

}  // namespace config_test
