#include "platform/web/page_input.h"

#include "platform/common/fault_screen.h"
#include "platform/web/page.h"

namespace vgademo {

PageInput::PageInput() { emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKeyDown); }

void PageInput::ShowFault(const Screen&, std::string_view message) {
  WriteFaultPrompt(message);
  // Keys typed before the fault do not answer the prompt.
  awaitingKey_ = true;
  while (awaitingKey_) page::AwaitWake();
}

void PageInput::RestoreStartMode() {
  if (listening_) emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  listening_ = false;
}

void PageInput::Next() { Press({"Space", " "}, false); }
void PageInput::End() { Press({"Escape", "Escape"}, false); }

void PageInput::Press(const DomKeyEvent& event, bool repeat) {
  if (!listening_) return;  // the run has ended
  if (awaitingKey_) {
    if (!repeat) {
      awaitingKey_ = false;
      page::Wake();
    }
    return;
  }
  keys_.translator().KeyDown(DomKeyPress(event));
  keys_.translator().Text(DomKeyText(event.key));
}

EM_BOOL PageInput::OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* self) {
  // The system's own combinations stay the browser's, and the keys of a
  // focused control the control's.
  if (event->metaKey || page::ControlsHaveFocus()) return EM_FALSE;
  const DomKeyEvent key{event->code, event->key, event->shiftKey != 0, event->ctrlKey != 0, event->altKey != 0};
  if (IsModifierKey(DomKeyPress(key).usage)) return EM_FALSE;
  static_cast<PageInput*>(self)->Press(key, event->repeat != 0);
  // Taken by the page: no scrolling, no move of the focus, no shortcut.
  return EM_TRUE;
}

}  // namespace vgademo
