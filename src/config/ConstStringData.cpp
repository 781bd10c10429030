/*
 * Turns line-break marks in both screen texts into real ones, and lists the record's fields by
 * name in a table built on the first call.
 */
#include "config/ConstStringData.h"

#include "config/ConfigParse.h"

namespace Assets::Config {

void ConstStringData::DeserializeMember() {
    CN = ConfigParse::ReplaceNewLineSymbol(CN);
    EN = ConfigParse::ReplaceNewLineSymbol(EN);
}

const RecordFields<ConstStringData>& ConstStringData::Fields() {
    static const RecordFields<ConstStringData> fields{
        {"ID", &ConstStringData::ID},
        {"CN", &ConstStringData::CN},
        {"EN", &ConstStringData::EN},
        {"des", &ConstStringData::des},
    };
    return fields;
}

}  // namespace Assets::Config
