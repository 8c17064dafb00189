#pragma once
// Whether the engine's debug drawing is on: the program's debug mode.
bool polygonDebugMode();
