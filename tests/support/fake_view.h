// A window stand-in for the logic's tests: keeps every property in memory and
// records the messages shown.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/main_view.h"

namespace spidemo::testing {

struct ShownMessage {
  std::u16string text;
  MessageKind kind;
  std::u16string title;
  bool operator==(const ShownMessage&) const = default;
};

class FakeView : public MainView {
 public:
  std::u16string caption = u"KARVELT DEMO";
  bool readWriteEnabled = true;
  std::array<bool, kTabCount> tabVisible{true, true, true, true, true, true};
  std::vector<int> tabsHidden;  // in the order they were hidden
  std::u16string lengthText, dataText;
  bool msb = true, lsb = false;
  std::vector<ShownMessage> messages;
  int lengthWrites = 0, dataWrites = 0;
  std::vector<std::u16string> captions;  // every caption set, in order
  // Runs while a message box would be open (its nested message loop).
  std::function<void()> duringMessage;

  void SetCaption(std::u16string_view text) override {
    caption = text;
    captions.emplace_back(text);
  }
  void SetReadWriteEnabled(bool enabled) override { readWriteEnabled = enabled; }
  void SetTabVisible(int tab, bool visible) override {
    tabVisible.at(static_cast<std::size_t>(tab)) = visible;
    if (!visible) tabsHidden.push_back(tab);
  }
  std::u16string LengthText() const override { return lengthText; }
  void SetLengthText(std::u16string_view text) override {
    lengthText = text;
    ++lengthWrites;
  }
  std::u16string DataText() const override { return dataText; }
  void SetDataText(std::u16string_view text) override {
    dataText = text;
    ++dataWrites;
  }
  bool MsbSelected() const override { return msb; }
  bool LsbSelected() const override { return lsb; }
  int scheduledTurns = 0;  // asked for and not yet run (see RunScheduledTurns)
  void ScheduleEventTurn() override { ++scheduledTurns; }
  void ShowMessage(std::u16string_view text, MessageKind kind, std::u16string_view title) override {
    messages.push_back({std::u16string(text), kind, std::u16string(title)});
    if (duringMessage) {
      auto nested = std::move(duringMessage);
      duringMessage = nullptr;
      nested();
    }
  }
};

}  // namespace spidemo::testing
