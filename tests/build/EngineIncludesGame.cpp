// Built as an engine file would be: the engine's include root holds no game
// folder, so this include must fail. The test expects exactly that failure.
#include "level/GameManager.h"
