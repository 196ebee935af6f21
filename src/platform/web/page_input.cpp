#include "platform/web/page_input.h"

#include "platform/common/fault_screen.h"
#include "platform/web/dom_keys.h"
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

EM_BOOL PageInput::OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* self) {
  auto& input = *static_cast<PageInput*>(self);
  // The system's own combinations stay the browser's.
  if (event->metaKey) return EM_FALSE;
  const KeyPress press = DomKeyPress({event->code, event->key, event->shiftKey != 0, event->ctrlKey != 0, event->altKey != 0});
  if (IsModifierKey(press.usage)) return EM_FALSE;
  if (input.awaitingKey_) {
    if (!event->repeat) {
      input.awaitingKey_ = false;
      page::Wake();
    }
  } else {
    input.keys_.translator().KeyDown(press);
    input.keys_.translator().Text(DomKeyText(event->key));
  }
  // Taken by the page: no scrolling, no move of the focus, no shortcut.
  return EM_TRUE;
}

}  // namespace vgademo
