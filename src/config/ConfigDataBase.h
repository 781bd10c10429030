// Base of every table record. Records are shared between a table's map and
// its list (and every screen that holds one), so they live in shared_ptr.
#pragma once

#include <cstdint>

namespace Assets::Config {

class ConfigDataBase {
public:
    virtual ~ConfigDataBase() = default;
    // The record's key; every record class returns its ID.
    virtual uint32_t Key() const { return 0; }
    // Fix-up run on each record right after a packaged table is loaded.
    virtual void DeserializeMember() {}
};

}  // namespace Assets::Config
