#include "platform/sdl/key_translation.h"

namespace vgademo {

// SDL's scancodes are the USB usages.
static_assert(SDL_SCANCODE_A == static_cast<int>(KeyUsage::A) && SDL_SCANCODE_KP_PERIOD == static_cast<int>(KeyUsage::KeypadPeriod) &&
              SDL_SCANCODE_NONUSBACKSLASH == static_cast<int>(KeyUsage::NonUsBackslash) &&
              SDL_SCANCODE_RGUI == static_cast<int>(KeyUsage::RightGui));

KeyPress SdlKeyPress(const SDL_Keysym& key) {
  // SDL's mode switch, beyond the usage page, is the AltGr of some layouts.
  const auto usage = key.scancode == SDL_SCANCODE_MODE ? static_cast<std::uint16_t>(KeyUsage::RightAlt)
                                                       : static_cast<std::uint16_t>(key.scancode);
  // A key's code is its character where it has one, else its scancode under a mask.
  const char32_t symbol = (key.sym & SDLK_SCANCODE_MASK) != 0 ? 0 : static_cast<char32_t>(key.sym);
  return {usage, symbol, (key.mod & KMOD_SHIFT) != 0, (key.mod & KMOD_CTRL) != 0, (key.mod & KMOD_LALT) != 0,
          (key.mod & KMOD_NUM) != 0};
}

HostKey HostKeyOf(const SDL_Keysym& key) {
  if (key.scancode == SDL_SCANCODE_PRINTSCREEN) return HostKey::Screenshot;
  const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
  if (enter && (key.mod & KMOD_ALT) != 0 && (key.mod & (KMOD_CTRL | KMOD_GUI)) == 0) return HostKey::ToggleFullScreen;
  return HostKey::None;
}

void SdlKeyDown(KeyTranslator& translator, const SDL_Keysym& key) {
  if (HostKeyOf(key) == HostKey::None) translator.KeyDown(SdlKeyPress(key));
}

}  // namespace vgademo
