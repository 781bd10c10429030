// Registers every component type of the game (and of the engine) with the
// type registry, so prefabs and scenes can name them. Safe to call twice.
#pragma once

void RegisterGameTypes();
