#pragma once
// What page.cpp shares with the page's other parts: the window's state and its status bar.

#include "generator.h"

#include <string>

GeneratorState& pageState();
// The status bar's outcome part, as the windows' actions show it.
void showPageOutcome(const std::string& told);
