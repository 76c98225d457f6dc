// Keys pressed as the keyboard driver delivers them: into the system's input
// queue, to the foreground window's focused control, through the message loop.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace spidemo::e2e {

// chord's keys go down in order and up in reverse.
void PressKeys(std::initializer_list<WORD> chord);

}  // namespace spidemo::e2e
