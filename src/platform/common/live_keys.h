#pragma once
// The keys of a live keyboard, the window's or the page's: they come in as
// events between polls and wait here until the next poll moves them into the
// program's type-ahead buffer.
#include "platform/common/pc_keyboard.h"
#include "services/keyboard.h"

namespace vgademo {

class LiveKeys {
 public:
  LiveKeys() = default;
  LiveKeys(const LiveKeys&) = delete;
  LiveKeys& operator=(const LiveKeys&) = delete;

  // Where the host's key events go.
  KeyTranslator& translator() { return translator_; }

  // Before every poll (Platform::FillTypeAhead).
  void FillTypeAhead(TypeAhead& typeAhead);

  // An Escape is on its way to a poll, which will end the run. Until then
  // the drawing is neither held back nor shown, so that the run ends at once
  // even where an effect draws for seconds without polling.
  bool EscapeWaiting() const { return escapeQueued_ || translator_.escapeEntered(); }

 private:
  TypeAhead pending_;  // keys taken in since the last poll
  KeyTranslator translator_{pending_};
  bool escapeQueued_ = false;  // in the program's buffer: a poll will take it
};

}  // namespace vgademo
