/*
 * Defines the two scene makers, empty until something assigns them.
 */
#include "Classes/play/SceneFlow.h"

SceneFlow::Maker SceneFlow::menu;
SceneFlow::Maker SceneFlow::level;
