// The stored fields of a record class, in declared order: the one list the
// table stream reader and writer, the table tool and the shop file's copy all
// go by. Only the field kinds the tables use exist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Assets::Config {

enum class FieldKind { UInt32, Int32, Bool, String };

template <class R>
struct RecordField {
    const char* name;
    FieldKind kind;
    uint32_t R::*u32 = nullptr;
    int32_t R::*i32 = nullptr;
    bool R::*b = nullptr;
    std::string R::*str = nullptr;

    RecordField(const char* n, uint32_t R::*m) : name(n), kind(FieldKind::UInt32), u32(m) {}
    RecordField(const char* n, int32_t R::*m) : name(n), kind(FieldKind::Int32), i32(m) {}
    RecordField(const char* n, bool R::*m) : name(n), kind(FieldKind::Bool), b(m) {}
    RecordField(const char* n, std::string R::*m) : name(n), kind(FieldKind::String), str(m) {}

    void CopyInto(R& dst, const R& src) const {
        switch (kind) {
        case FieldKind::UInt32: dst.*u32 = src.*u32; break;
        case FieldKind::Int32: dst.*i32 = src.*i32; break;
        case FieldKind::Bool: dst.*b = src.*b; break;
        case FieldKind::String: dst.*str = src.*str; break;
        }
    }
};

template <class R>
using RecordFields = std::vector<RecordField<R>>;

}  // namespace Assets::Config
