/*
 * Replaces a record's Content with what ConfigParse::ReplaceNewLineSymbol makes of it.
 */
#include "config/TestConfigData.h"

#include "config/ConfigParse.h"

namespace Assets::Config {

void TestConfigData::DeserializeMember() { Content = ConfigParse::ReplaceNewLineSymbol(Content); }

}  // namespace Assets::Config
