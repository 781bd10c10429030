// Registers the table components (ConstStringTools, ConfigUseSample) with the
// type registry. Safe to call twice.
#pragma once

void RegisterConfigTypes();
