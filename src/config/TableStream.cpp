/*
 * Builds the .NET type names a table stream carries, works out the dictionary's bucket count, and
 * walks a decoded graph from its root down to the records. The header's templates drive it:
 * FromGraph calls PairArray first and then PairEntry for the elements of that array, while Write
 * uses the name builders and HashSize. No state is kept between calls. A graph of the wrong shape
 * ends in an nrbf::Error that carries the record name and offset of the node at fault.
 */
#include "config/TableStream.h"

#include <algorithm>
#include <array>

namespace TableStream {

namespace {

constexpr const char* kMscorlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// Each type argument needs its own brackets: its library name contains commas, which would
// otherwise read as separators between arguments.
std::string UInt32Arg() { return std::string("[System.UInt32, ") + kMscorlib + "]"; }

std::string RecordArg(std::string_view record, std::string_view library) {
    return "[" + FullName(record) + ", " + std::string(library) + "]";
}

// substr stops at the end of a shorter s, which then compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The .NET dictionary's bucket sizes.
constexpr std::array<int32_t, 72> kPrimes{
    3,       7,       11,      17,      23,      29,      37,      47,      59,      71,      89,      107,
    131,     163,     197,     239,     293,     353,     431,     521,     631,     761,     919,     1103,
    1327,    1597,    1931,    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
    12143,   14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,   62851,   75431,   90523,
    108631,  130363,  156437,  187751,  225307,  270371,  324449,  389357,  467237,  560689,  672827,  807403,
    968897,  1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};

bool IsPrime(int64_t n) {
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    // Divisors up to the square root are enough: 91 is rejected at d = 7, and 97 passes once d
    // reaches 11.
    for (int64_t d = 3; d * d <= n; d += 2)
        if (n % d == 0) return false;
    return true;
}

int64_t GetPrime(int64_t min) {
    for (int32_t p : kPrimes)
        if (p >= min) return p;
    // Beyond the list, min | 1 starts the search on an odd number. Primes one above a multiple of
    // 101 are passed over, as the .NET helper does, so that the sizes agree.
    for (int64_t n = min | 1;; n += 2)
        if (IsPrime(n) && (n - 1) % 101 != 0) return n;
}

// Null means the class has no such member; a member that holds a null reference still gives a
// pointer.
const nrbf::Value* Member(const nrbf::Graph& graph, const nrbf::Node& node, std::string_view name) {
    int i = graph.ClassOf(node).IndexOf(name);
    return i < 0 ? nullptr : &graph.Members(node)[i];
}

[[noreturn]] void Fail(const nrbf::Node& node, const std::string& what) {
    throw nrbf::Error(nrbf::RecordName(node.record), node.offset, what);
}

}  // namespace

std::string FullName(std::string_view shortName) { return "Assets.Config." + std::string(shortName); }

std::string DictionaryName(std::string_view record, std::string_view library) {
    return "System.Collections.Generic.Dictionary`2[" + UInt32Arg() + "," + RecordArg(record, library) + "]";
}

std::string ComparerName() { return "System.Collections.Generic.GenericEqualityComparer`1[" + UInt32Arg() + "]"; }

std::string PairName(std::string_view record, std::string_view library) {
    return "System.Collections.Generic.KeyValuePair`2[" + UInt32Arg() + "," + RecordArg(record, library) + "]";
}

// Replays the dictionary's growth instead of asking for the smallest prime that fits. Sizes run 3,
// 7, 17, 37: for 8 entries, 3 grows to GetPrime(6) = 7, then to GetPrime(14) = 17, whereas
// GetPrime(8) would give 11.
int32_t HashSize(size_t count) {
    if (count == 0) return 0;
    int64_t size = GetPrime(0);
    while (static_cast<int64_t>(count) > size) size = GetPrime(2 * size);
    return static_cast<int32_t>(size);
}

// The offset is that of the record, not of the field, so the message has to name the field.
void FieldError(const nrbf::Node& record, const char* field, const std::string& what) {
    throw nrbf::Error(nrbf::RecordName(record.record), record.offset, std::string("member ") + field + " " + what);
}

const nrbf::Node* PairArray(const nrbf::Graph& graph, std::string_view tableShortName) {
    using nrbf::Node;
    const Node& root = graph.Root();
    const std::string tableName = FullName(tableShortName);
    if (root.kind != Node::Kind::Class || graph.ClassOf(root).name != tableName)
        Fail(root, "the root object is " + graph.Describe(root) + ", not " + tableName);

    // The inherited map is named by its bare name when public, after its
    // declaring class when private, and both when protected: take the first.
    const nrbf::ClassInfo& rootInfo = graph.ClassOf(root);
    const nrbf::Value* datas = nullptr;
    for (size_t i = 0; i < rootInfo.memberNames.size() && !datas; ++i) {
        const std::string_view name = rootInfo.memberNames[i];
        // The suffix "+m_Datas" is 8 characters long, so a longer name is one with a class name in
        // front of it.
        if (name == "m_Datas" || (name.size() > 8 && name.ends_with("+m_Datas"))) datas = &graph.Members(root)[i];
    }
    if (!datas) Fail(root, "no m_Datas member");
    const Node* map = graph.TargetOf(*datas, root, Node::Kind::Class, "m_Datas");
    if (!map) Fail(root, "m_Datas is null");
    // Only the front of the name is compared, because the rest contains the library's name, which
    // may differ.
    if (!StartsWith(graph.ClassOf(*map).name, "System.Collections.Generic.Dictionary`2["))
        Fail(*map, "m_Datas is " + graph.Describe(*map) + ", not a dictionary");

    const nrbf::Value* hashSize = Member(graph, *map, "HashSize");
    if (!hashSize || !hashSize->IsPrimitive(nrbf::PrimitiveType::Int32)) Fail(*map, "no Int32 HashSize member");
    // As the .NET dictionary does: no buckets, no pairs.
    if (hashSize->AsInt32() == 0) return nullptr;
    const nrbf::Value* pairsValue = Member(graph, *map, "KeyValuePairs");
    if (!pairsValue) Fail(*map, "HashSize is not 0 but there is no KeyValuePairs member");
    const Node* pairs = graph.TargetOf(*pairsValue, *map, Node::Kind::Array, "KeyValuePairs");
    if (!pairs) Fail(*map, "KeyValuePairs is null");
    if (pairs->elementType != nrbf::PrimitiveType::None)
        Fail(*pairs, "KeyValuePairs is an array of " + nrbf::PrimitiveName(pairs->elementType) + ", not of pairs");
    // Elements gives each value with its index and leaves nulls out, so fewer elements than the
    // declared length means a null pair.
    if (graph.Elements(*pairs).size() != pairs->length()) Fail(*pairs, "a key/value pair is null");
    return pairs;
}

Entry PairEntry(const nrbf::Graph& graph, const nrbf::Node& pairs, const std::pair<uint32_t, nrbf::Value>& element,
                std::string_view recordName) {
    using nrbf::Node;
    const auto& [index, value] = element;
    // The pair is used without a null test because PairArray has already refused null pairs; call
    // that first.
    const Node* pair = graph.TargetOf(value, pairs, Node::Kind::Class, "a key/value pair");
    const nrbf::Value* key = Member(graph, *pair, "key");
    const nrbf::Value* record = Member(graph, *pair, "value");
    if (!key || !record) Fail(*pair, "pair " + std::to_string(index) + " lacks its key or value");
    if (!key->IsPrimitive(nrbf::PrimitiveType::UInt32)) Fail(*pair, "pair " + std::to_string(index) + ": key is not a UInt32");
    const Node* target = graph.TargetOf(*record, *pair, Node::Kind::Class, "value");
    if (!target) Fail(*pair, "the record under key " + std::to_string(key->AsUInt32()) + " is null");
    // The class name is compared without its library, so a stream from a differently named library
    // is accepted.
    if (graph.ClassOf(*target).name != recordName)
        Fail(*target, "the record under key " + std::to_string(key->AsUInt32()) + " is " + graph.Describe(*target) +
                          ", not " + std::string(recordName));
    return {key->AsUInt32(), target, pair};
}

}  // namespace TableStream
