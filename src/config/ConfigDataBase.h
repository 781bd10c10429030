// Base of every table record. Records are shared between a table's map and
// its list (and every screen that holds one), so they live in shared_ptr.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Assets::Config {

class ConfigDataBase {
public:
    virtual ~ConfigDataBase() = default;
    // The record's key; every record class returns its ID.
    virtual uint32_t Key() const { return 0; }
    // Fix-up run on each record right after a packaged table is loaded.
    virtual void DeserializeMember() {}

    // Text fields that hold a C# null rather than a text, by their place in
    // the record's Fields(). The game reads them as the empty text; the table
    // tool and a table written back keep them null. Setting a text does not
    // clear the mark, but only an empty text is written as null.
    bool IsNullText(size_t field) const { return field < 32 && (nullTexts_ >> field & 1u); }
    void SetNullText(size_t field, bool null) {
        if (field >= 32) return;
        nullTexts_ = null ? nullTexts_ | (1u << field) : nullTexts_ & ~(1u << field);
    }
    uint32_t NullTexts() const { return nullTexts_; }
    void SetNullTexts(uint32_t mask) { nullTexts_ = mask; }

private:
    uint32_t nullTexts_ = 0;
};

}  // namespace Assets::Config
