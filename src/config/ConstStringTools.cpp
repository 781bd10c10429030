/*
 * Fills a label from the string table on Awake, loading the tables beforehand if the string table
 * is absent; an object without a label keeps going unchanged.
 */
#include "config/ConstStringTools.h"

#include "config/CommonFunction.h"
#include "config/ConfigManager.h"
#include "engine/ui/Text.h"

void ConstStringTools::Reflect(engine::TypeBuilder<ConstStringTools>& t) { t.Field("txtId", &ConstStringTools::txtId); }

void ConstStringTools::Awake() {
    if (!ConfigManager::Instance().ConstStringData) ConfigManager::Instance().LoadConfig();
    if (auto* label = gameObject()->GetComponent<engine::Text>())
        label->SetText(CommonFunction::ScreenText(txtId));
}
