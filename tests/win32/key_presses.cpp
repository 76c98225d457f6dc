/*
 * Builds one SendInput batch that presses a chord's keys in order and releases them in reverse:
 * for Ctrl and V, Ctrl goes down, V down, V up, Ctrl up.
 */
#include "tests/win32/key_presses.h"

#include <iterator>
#include <vector>

namespace spidemo::e2e {

void PressKeys(std::initializer_list<WORD> chord) {
  std::vector<INPUT> inputs;
  for (WORD key : chord) {
    INPUT down = {};
    down.type = INPUT_KEYBOARD;
    down.ki.wVk = key;
    inputs.push_back(down);
  }
  for (auto key = std::rbegin(chord); key != std::rend(chord); ++key) {
    INPUT up = {};
    up.type = INPUT_KEYBOARD;
    up.ki.wVk = *key;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(up);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace spidemo::e2e
