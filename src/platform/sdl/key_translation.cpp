#include "platform/sdl/key_translation.h"

#include <array>
#include <utility>

namespace vgademo {
namespace {

constexpr std::uint8_t kEnter = 13, kBackspace = 8, kTab = 9;

// Physical keys by their set-1 scan codes, as the BIOS reports them.
constexpr std::pair<SDL_Scancode, std::uint8_t> kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},     {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},          {SDL_SCANCODE_4, 5},          {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},          {SDL_SCANCODE_7, 8},          {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},         {SDL_SCANCODE_0, 11},         {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},    {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},         {SDL_SCANCODE_W, 17},         {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},         {SDL_SCANCODE_T, 20},         {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},         {SDL_SCANCODE_I, 23},         {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},         {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},    {SDL_SCANCODE_A, 30},         {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},         {SDL_SCANCODE_F, 33},         {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},         {SDL_SCANCODE_J, 36},         {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},         {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},     {SDL_SCANCODE_BACKSLASH, 43}, {SDL_SCANCODE_NONUSHASH, 43},
    {SDL_SCANCODE_Z, 44},         {SDL_SCANCODE_X, 45},         {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},         {SDL_SCANCODE_B, 48},         {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},         {SDL_SCANCODE_COMMA, 51},     {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},     {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_F1, 59},        {SDL_SCANCODE_F2, 60},        {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},        {SDL_SCANCODE_F5, 63},        {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},        {SDL_SCANCODE_F8, 66},        {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},       {SDL_SCANCODE_HOME, 71},      {SDL_SCANCODE_UP, 72},
    {SDL_SCANCODE_PAGEUP, 73},    {SDL_SCANCODE_KP_MINUS, 74},  {SDL_SCANCODE_LEFT, 75},
    {SDL_SCANCODE_RIGHT, 77},     {SDL_SCANCODE_KP_PLUS, 78},   {SDL_SCANCODE_END, 79},
    {SDL_SCANCODE_DOWN, 80},      {SDL_SCANCODE_PAGEDOWN, 81},  {SDL_SCANCODE_INSERT, 82},
    {SDL_SCANCODE_DELETE, 83},    {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 133},
    {SDL_SCANCODE_F12, 134},      {SDL_SCANCODE_KP_ENTER, 28},  {SDL_SCANCODE_KP_DIVIDE, 53},
};

// Keys that type no character: function, cursor and editing keys.
constexpr SDL_Scancode kNoCharacterKeys[] = {
    SDL_SCANCODE_F1,   SDL_SCANCODE_F2,  SDL_SCANCODE_F3,     SDL_SCANCODE_F4,     SDL_SCANCODE_F5,
    SDL_SCANCODE_F6,   SDL_SCANCODE_F7,  SDL_SCANCODE_F8,     SDL_SCANCODE_F9,     SDL_SCANCODE_F10,
    SDL_SCANCODE_F11,  SDL_SCANCODE_F12, SDL_SCANCODE_HOME,   SDL_SCANCODE_UP,     SDL_SCANCODE_PAGEUP,
    SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_END,  SDL_SCANCODE_DOWN,   SDL_SCANCODE_PAGEDOWN,
    SDL_SCANCODE_INSERT, SDL_SCANCODE_DELETE,
};

// The keypad's digits with Num Lock off: the cursor and editing keys they
// carry (the 5 carries none).
constexpr std::pair<SDL_Scancode, std::uint8_t> kKeypadNavigation[] = {
    {SDL_SCANCODE_KP_7, 71}, {SDL_SCANCODE_KP_8, 72}, {SDL_SCANCODE_KP_9, 73}, {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 0},  {SDL_SCANCODE_KP_6, 77}, {SDL_SCANCODE_KP_1, 79}, {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81}, {SDL_SCANCODE_KP_0, 82}, {SDL_SCANCODE_KP_PERIOD, 83},
};

// Code points of the PC character set from 128 up; box drawing (176..223)
// is typed by no layout and left out.
constexpr std::array<char32_t, 48> kPcHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
};
constexpr std::array<char32_t, 32> kPcTop = {
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9,
    0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321,
    0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Ctrl with a key: the control code the PC types, or -1 for none. Letters
// follow the layout; the rest are the PC's fixed combinations.
int ControlCode(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return sym - SDLK_a + 1;
  switch (sym) {
    case SDLK_LEFTBRACKET: return 27;
    case SDLK_BACKSLASH: return 28;
    case SDLK_RIGHTBRACKET: return 29;
    case SDLK_6: return 30;
    case SDLK_MINUS: return 31;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 10;
    case SDLK_BACKSPACE: return 127;
    case SDLK_SPACE: return ' ';
    default: return -1;
  }
}

}  // namespace

bool IsModifierKey(SDL_Scancode scancode) {
  return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) || scancode == SDL_SCANCODE_CAPSLOCK ||
         scancode == SDL_SCANCODE_NUMLOCKCLEAR || scancode == SDL_SCANCODE_SCROLLLOCK || scancode == SDL_SCANCODE_MODE;
}

HostKey HostKeyOf(const SDL_Keysym& key) {
  if (key.scancode == SDL_SCANCODE_PRINTSCREEN) return HostKey::Screenshot;
  const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
  if (enter && (key.mod & KMOD_ALT) != 0 && (key.mod & (KMOD_CTRL | KMOD_GUI)) == 0) return HostKey::ToggleFullScreen;
  return HostKey::None;
}

std::uint8_t PcScanCode(SDL_Scancode scancode) {
  for (const auto& [key, scan] : kScanCodes) {
    if (key == scancode) return scan;
  }
  return 0;
}

std::uint8_t PcCharacter(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<std::uint8_t>(character);
  for (std::size_t i = 0; i < kPcHigh.size(); ++i) {
    if (kPcHigh[i] == character) return static_cast<std::uint8_t>(128 + i);
  }
  for (std::size_t i = 0; i < kPcTop.size(); ++i) {
    if (kPcTop[i] == character) return static_cast<std::uint8_t>(224 + i);
  }
  return 0;
}

void KeyTranslator::Enter(std::uint8_t character, std::uint8_t scan) {
  if (keys_.Push(KeyEntry{character, scan}) && character == kEscapeCode) escapeEntered_ = true;
}

void KeyTranslator::KeyDown(const SDL_Keysym& key) {
  textFollows_ = false;
  const SDL_Scancode code = key.scancode;
  if (IsModifierKey(code) || HostKeyOf(key) != HostKey::None) return;
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  // Right Alt is AltGr on many layouts: what it types counts as typed.
  const bool alt = (key.mod & KMOD_LALT) != 0;

  for (const SDL_Scancode plain : kNoCharacterKeys) {
    if (plain == code) return Enter(0, PcScanCode(code));
  }
  for (const auto& [pad, scan] : kKeypadNavigation) {
    if (pad != code) continue;
    if ((key.mod & KMOD_NUM) && !ctrl && !alt) {
      textFollows_ = true;  // a digit or the point, typed as text
    } else if (scan != 0) {
      Enter(0, scan);
    }
    return;
  }
  if (alt) {
    if (const std::uint8_t scan = PcScanCode(code); scan != 0) Enter(0, scan);
    return;
  }
  if (ctrl) {
    if (key.sym == SDLK_2) return Enter(0, 3);  // Ctrl+2 types NUL, delivered as a key without a character
    if (key.sym == SDLK_ESCAPE) return Enter(kEscapeCode, 0);
    if (const int control = ControlCode(key.sym); control >= 0) Enter(static_cast<std::uint8_t>(control), 0);
    return;
  }
  switch (key.sym) {
    case SDLK_ESCAPE: return Enter(kEscapeCode, 0);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Enter(kEnter, 0);
    case SDLK_BACKSPACE: return Enter(kBackspace, 0);
    case SDLK_TAB: return shift ? Enter(0, 15) : Enter(kTab, 0);
    default: break;
  }
  // A printable key: its character, if the layout types one, is the text
  // event that follows. Keys that type nothing enter nothing.
  textFollows_ = true;
}

void KeyTranslator::Text(std::string_view utf8) {
  if (!textFollows_) return;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t character = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      character = (character << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    }
    i += length;
    if (const std::uint8_t pc = PcCharacter(character); pc != 0) Enter(pc, 0);
  }
}

}  // namespace vgademo
