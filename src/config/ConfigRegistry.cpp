/*
 * Enters the two table components into the engine's type registry, one call per type.
 */
#include "config/ConfigRegistry.h"

#include "config/ConfigUseSample.h"
#include "config/ConstStringTools.h"
#include "engine/core/Reflection.h"

void RegisterConfigTypes() {
    engine::TypeRegistry::Register<ConstStringTools>();
    engine::TypeRegistry::Register<ConfigUseSample>();
}
