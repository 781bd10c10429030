// Where tables live: packaged ones under the resource folder "Config/", the
// persisted shop and box files in the data folder. The authoring-side paths
// belong to the spreadsheet tools and are kept for them.
#pragma once

#include <string>
#include <string_view>

class ConfigConst {
public:
    static constexpr const char* ConfigLoadPath = "Config/{0}";
    static constexpr const char* ExcelPath = "Assets/ConfigFrame/Sample/Excel";
    static constexpr const char* ConfigScriptPath = "Assets/ConfigScripts/";
    static constexpr const char* ConfiglevelPath = "Assets/ConfigFrame/Sample/Level";
    static constexpr const char* ConfigCnlevelPath = "Assets/ConfigFrame/Sample/CnLevel";
    static constexpr const char* Namespace = "Assets.Config.{0}";

    // The data folder (engine::DataFolder::Current()), asked each time so a
    // `--data-dir` given at start-up, or a test's folder, is what counts.
    static std::string DestinationPath();

    // "Assets.Config.ShopData" → "ShopData".
    static std::string ShortName(std::string_view fullName);
    // `pattern` with "{0}" replaced by `arg` ("Config/{0}", "ShopData" → "Config/ShopData").
    static std::string Format(std::string_view pattern, std::string_view arg);
};
