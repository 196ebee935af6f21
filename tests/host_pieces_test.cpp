// What the window and the page share and that needs no display: pacing on a
// simulated clock, key translation and the live keys, the PC clock, the
// picture, the fault screen and the font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "platform/common/fault_screen.h"
#include "platform/common/font_8x16.h"
#include "platform/common/live_keys.h"
#include "platform/common/pacer.h"
#include "platform/common/pc_clock.h"
#include "platform/common/picture.h"
#include "platform/sdl/key_translation.h"
#include "services/fault.h"
#include "support/test_platform.h"

namespace vgademo {
namespace {

constexpr Nanos kMilli = 1'000'000;
constexpr Nanos kFrame = 16'666'666;  // 60 Hz

// A window on a simulated clock: sleeping and presenting move the clock, and
// a present with vsync waits for the next refresh.
struct SimulatedHost : PaceHost {
  // Time is in nanoseconds from 0 and moves only by drawing cost, sleeps, vsync waits and jumps a
  // test makes itself, so results are exact and repeatable.
  Nanos clock = 0;
  std::optional<Nanos> refreshPhase;  // vsync: refreshes at phase + k * kFrame
  std::vector<Nanos> presents;
  Nanos waitedInPresents = 0;
  int sleeps = 0;
  int pumps = 0;

  Nanos Now() override { return clock; }
  void SleepUntil(Nanos deadline) override {
    // Counted even when the deadline has passed, so a test that expects no sleeps also catches
    // calls that would not have waited.
    ++sleeps;
    // The maximum keeps time from running backwards: a deadline already behind the clock costs
    // nothing.
    clock = std::max(clock, deadline);
  }
  void Present() override {
    // The time is recorded before any vsync wait, so `presents` holds when each present was asked
    // for, not when the refresh came.
    presents.push_back(clock);
    if (refreshPhase) {
      // The added 1 picks a refresh strictly after the clock, so presenting exactly on one waits a
      // whole frame. With the phase at 7 ms and the clock at 30 ms, 23 ms holds one whole frame,
      // so the next refresh is two frames past the phase, at about 40.3 ms.
      const Nanos next = *refreshPhase + ((clock - *refreshPhase) / kFrame + 1) * kFrame;
      waitedInPresents += next - clock;
      clock = next;
    }
  }
  void PumpEvents() override { ++pumps; }
};

// Draws `lines` lines of `pixels` each, the program itself taking `core`
// of real time per line.
void DrawLines(Pacer& pacer, SimulatedHost& host, int lines, std::uint32_t pixels, Nanos core) {
  for (int i = 0; i < lines; ++i) {
    // The program's own time passes before the request is charged, so the pacer sees a clock that
    // already includes it. It must wait only for what is left of the modelled time.
    host.clock += core;
    // The host is consulted only when Charge returns true. Every sleep, present and event pump in
    // these tests therefore comes out of a Check that Charge asked for.
    if (pacer.Charge(Request::Line, pixels)) pacer.Check(host);
  }
}

// One 450-pixel line at classic speed: 150 us + 450 * 10 us.
constexpr double kLineNanos = 4'650'000;

TEST(Pacer, AFastProgramTakesItsModelledTimeAtEverySpeed) {
  for (const double speed : {0.1, 0.5, 1.0, 2.0, 10.0}) {
    SimulatedHost host;
    Pacer pacer(speed, kFrame, false, 0);
    const int lines = 2000;
    DrawLines(pacer, host, lines, 450, 1000);
    const double modelled = lines * kLineNanos / speed;
    // One frame of tolerance, because the last lines may be charged without the pacer having
    // waited for them yet.
    EXPECT_NEAR(static_cast<double>(host.clock), modelled, static_cast<double>(kFrame)) << speed;
    // It sleeps once a frame, never once a request, and shows every frame.
    const double frames = modelled / kFrame;
    EXPECT_NEAR(host.presents.size(), frames, 2) << speed;
    EXPECT_LE(host.sleeps, static_cast<int>(host.presents.size()) + 1) << speed;
    for (std::size_t i = 1; i < host.presents.size(); ++i) {
      // The spacing can be exact because a present without vsync takes no simulated time and a
      // sleep ends precisely on its deadline. Any drift in the frame grid would show here.
      ASSERT_EQ(host.presents[i] - host.presents[i - 1], kFrame) << speed << " frame " << i;
    }
  }
}

TEST(Pacer, UnpacedOrSlowDrawingNeverSleepsAndShowsEachRefresh) {
  struct Case {
    std::optional<double> speed;
    Nanos core;  // per line
  };
  // Unpaced; and paced, a program slower than its model (4.65 us a line at
  // 1000 times classic speed).
  for (const Case& c : {Case{std::nullopt, 2000}, Case{1000.0, 10'000}}) {
    // Each case starts with a fresh host and pacer, so neither counts nor lag carry over.
    SimulatedHost host;
    Pacer pacer(c.speed, kFrame, false, 0);
    // The line count is chosen so that the program's own cost adds up to two seconds: a million
    // lines at 2 us, or 200'000 at 10 us. As nothing sleeps, that is also the final clock.
    DrawLines(pacer, host, static_cast<int>(2'000 * kMilli / c.core), 450, c.core);
    EXPECT_EQ(host.sleeps, 0);
    EXPECT_NEAR(host.presents.size(), 120, 2);  // two seconds at 60 Hz
    // Events are taken in every millisecond or so, not at every request.
    EXPECT_GE(host.pumps, 600);
    // Over two seconds, 600 to 2000 pumps mean one every 1 to 3.3 ms on average. Fewer would make
    // input sluggish, and one per request would be hundreds of thousands.
    EXPECT_LE(host.pumps, 2000);
  }
}

// A pacer that remembered the whole stall would be two seconds behind, and the next 100 lines, 465
// ms of modelled time, would run without any wait. Capping the lag at kMaxLag limits how much of
// that time may be skipped.
TEST(Pacer, AfterAStallTheDrawingGoesOnAtItsPace) {
  SimulatedHost host;
  Pacer pacer(1.0, kFrame, false, 0);
  DrawLines(pacer, host, 100, 450, 1000);
  // The clock jumps without a Charge, so the pacer learns of the lost time only at its next look
  // at the host.
  host.clock += 2'000 * kMilli;  // the process was stopped
  const Nanos resumed = host.clock;
  DrawLines(pacer, host, 100, 450, 1000);
  // All but the forgiven lag is waited for again; nothing races.
  EXPECT_GE(host.clock - resumed, static_cast<Nanos>(100 * kLineNanos) - Pacer::kMaxLag - kFrame);
}

// One request models 77'000 us at classic speed, and so 770 ms at a tenth of it, about 46 frames.
// A single Check has to present repeatedly while it waits, or the window would stand still for
// most of a second.
TEST(Pacer, ARequestLongerThanAFrameIsWaitedOutFrameByFrame) {
  SimulatedHost host;
  Pacer pacer(0.1, kFrame, false, 0);
  host.clock += 1000;
  if (pacer.Charge(Request::ClearScreen, kScreenWidth * kScreenHeight)) pacer.Check(host);
  const double modelled = (200 + 0.25 * kScreenWidth * kScreenHeight) * 1000 / 0.1;  // 770 ms
  EXPECT_NEAR(static_cast<double>(host.clock), modelled, static_cast<double>(kFrame));
  EXPECT_NEAR(host.presents.size(), modelled / kFrame, 1);
}

TEST(Pacer, PresentsThatWaitForTheRefreshAreAimedJustBeforeIt) {
  // The refreshes fall 7 ms into each of the pacer's frames. Presenting on its
  // own grid would wait 7 ms of every 16.7; aimed before the refresh, a
  // present waits about the margin.
  SimulatedHost host;
  // Off the pacer's grid on purpose: with a phase of 0 the presents could meet the refresh by luck
  // and the test would prove nothing.
  host.refreshPhase = 7 * kMilli;
  Pacer pacer(std::nullopt, kFrame, true, 0);
  // Unpaced, 500'000 lines at 2 us are one second of drawing; whatever the clock shows beyond that
  // was spent waiting in presents.
  DrawLines(pacer, host, 500'000, 450, 2000);
  const double waitedShare = static_cast<double>(host.waitedInPresents) / static_cast<double>(host.clock);
  // Presenting on the pacer's own grid would waste about 7 / 16.7, or 42 percent. A share of 0.15
  // allows roughly 2.5 ms a frame.
  EXPECT_LT(waitedShare, 0.15);
  // One present per refresh: the waiting must not be reduced simply by skipping refreshes.
  EXPECT_NEAR(host.presents.size(), host.clock / kFrame, 2);
}

// A key event as SDL delivers it, and the text the layout typed for it.
struct KeyCase {
  const char* name;
  // The physical position of the key, whereas `sym` is what the layout puts there. The two differ
  // in the layout cases, where the Q position yields an a.
  SDL_Scancode scancode;
  SDL_Keycode sym;
  Uint16 mod;
  const char* text;  // nullptr: no text event follows
  // What the buffer must hold afterwards, in order; empty when the key enters nothing.
  std::vector<KeyEntry> entered;
};

TEST(SdlKeys, EventsBecomePcKeys) {
  using testing::Char;
  using testing::Extended;
  // Char is a plain character code and Extended a code of its own kind for keys without one. Ctrl
  // with a letter follows `sym`, so both layouts of Ctrl+A give 1, and Ctrl+[ gives 27, which is
  // 91 with only its low five bits. Left Alt ignores the text that follows, while right Alt takes
  // it, since AltGr composes characters. Text outside the PC's character set, such as the euro
  // sign, enters nothing.
  const KeyCase cases[] = {
      {"letter", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a", {Char('a')}},
      {"shifted", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, "!", {Char('!')}},
      {"layout letter", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, "a", {Char('a')}},
      {"ctrl letter", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, nullptr, {Char(1)}},
      {"ctrl layout letter", SDL_SCANCODE_Q, SDLK_a, KMOD_RCTRL, nullptr, {Char(1)}},
      {"ctrl digit types nothing", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, "1", {}},
      {"ctrl 2", SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL, nullptr, {Extended(3)}},
      {"ctrl bracket", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL, nullptr, {Char(27)}},
      {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, nullptr, {Char(13)}},
      {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, nullptr, {Char(13)}},
      {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, nullptr, {Char(8)}},
      {"tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, nullptr, {Char(9)}},
      {"shift tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, nullptr, {Extended(15)}},
      {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, nullptr, {Char(27)}},
      {"f1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, nullptr, {Extended(59)}},
      {"f12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, nullptr, {Extended(134)}},
      {"shifted f1 keeps its code", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, nullptr, {Extended(59)}},
      {"up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, nullptr, {Extended(72)}},
      {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, nullptr, {Extended(83)}},
      {"page down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, nullptr, {Extended(81)}},
      {"keypad home", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, nullptr, {Extended(71)}},
      {"keypad digit", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, "7", {Char('7')}},
      {"keypad centre", SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, nullptr, {}},
      {"alt letter", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, "x", {Extended(45)}},
      {"altgr types", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@", {Char('@')}},
      {"accented", SDL_SCANCODE_2, SDLK_2, KMOD_NONE, "\xC3\xA9", {Char(130)}},
      {"no pc character", SDL_SCANCODE_E, SDLK_e, KMOD_RALT, "\xE2\x82\xAC", {}},
      {"shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nullptr, {}},
      {"caps lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, nullptr, {}},
      {"dead key", SDL_SCANCODE_LEFTBRACKET, SDLK_CARET, KMOD_NONE, nullptr, {}},
      {"print screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_NONE, nullptr, {}},
      {"alt print screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LALT, nullptr, {}},
      {"alt enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, nullptr, {}},
      {"altgr keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT, nullptr, {}},
      {"ctrl alt enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL | KMOD_LALT, nullptr, {Extended(28)}},
  };
  for (const KeyCase& c : cases) {
    // A new buffer and translator for each case, so a key still expecting text cannot affect the
    // next one.
    TypeAhead keys;
    KeyTranslator translator(keys);
    SdlKeyDown(translator, SDL_Keysym{c.scancode, c.sym, c.mod, 0});
    // The text goes in after the key event, the order in which SDL sends them; the translator
    // relies on it to pair the two.
    if (c.text) translator.Text(c.text);
    std::vector<KeyEntry> entered;
    while (const auto key = keys.Pop()) entered.push_back(*key);
    // The whole list is compared, so a key entered twice fails as surely as a wrong one.
    EXPECT_EQ(entered, c.entered) << c.name;
  }
}

// These are the counterpart of the Enter and Print Screen rows in the table above: what the host
// claims must not reach the program. Alt+Enter is claimed with Shift but not with Ctrl or the GUI
// key, and Ctrl+Alt+Enter does go to the program, as Extended(28).
TEST(SdlKeys, AltEnterAndPrintScreenAreTheHosts) {
  const struct {
    SDL_Scancode scancode;
    Uint16 mod;
    HostKey host;
  } cases[] = {
      {SDL_SCANCODE_RETURN, KMOD_LALT, HostKey::ToggleFullScreen},
      {SDL_SCANCODE_KP_ENTER, KMOD_LALT | KMOD_LSHIFT, HostKey::ToggleFullScreen},
      {SDL_SCANCODE_RETURN, KMOD_NONE, HostKey::None},
      {SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LCTRL, HostKey::None},
      {SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LGUI, HostKey::None},
      {SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, HostKey::Screenshot},
      {SDL_SCANCODE_PRINTSCREEN, KMOD_LCTRL, HostKey::Screenshot},
      {SDL_SCANCODE_A, KMOD_LALT, HostKey::None},
  };
  for (const auto& c : cases) {
    // The key symbol is left at 0, so the choice has to come from the scancode and the modifiers
    // alone.
    EXPECT_EQ(HostKeyOf(SDL_Keysym{c.scancode, 0, c.mod, 0}), c.host) << SDL_GetScancodeName(c.scancode) << " " << c.mod;
  }
}

TEST(SdlKeys, TextCountsOnlyAfterThePrintableKeyItFollows) {
  TypeAhead keys;
  KeyTranslator translator(keys);
  // A dead key types nothing; the next key types the composed character.
  SdlKeyDown(translator, SDL_Keysym{SDL_SCANCODE_LEFTBRACKET, SDLK_CARET, KMOD_NONE, 0});
  // This key event enters nothing by itself; it only lets the text that follows count. That is why
  // the composed character appears once, not as a plain e and then a circumflexed one.
  SdlKeyDown(translator, SDL_Keysym{SDL_SCANCODE_E, SDLK_e, KMOD_NONE, 0});
  translator.Text("\xC3\xAA");  // e with circumflex: 136 in the PC's set
  // F1's key event enters it; text after it is not a second key.
  SdlKeyDown(translator, SDL_Keysym{SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, 0});
  // Without the rule this x would come out as a third key, which the final Pop would reveal.
  translator.Text("x");
  EXPECT_EQ(keys.Pop(), testing::Char(136));
  EXPECT_EQ(keys.Pop(), testing::Extended(59));
  EXPECT_EQ(keys.Pop(), std::nullopt);
}

TEST(SdlKeys, AFullBufferDropsLaterKeysAndKeepsTheOrder) {
  TypeAhead keys;
  KeyTranslator translator(keys);
  for (char c = 'a'; c < 'a' + 20; ++c) {
    // The same A key is sent every time while the text changes, so the letters read back prove
    // that the text decides the character.
    SdlKeyDown(translator, SDL_Keysym{SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 0});
    translator.Text(std::string(1, c));
  }
  ASSERT_EQ(keys.size(), TypeAhead::kCapacity);
  // Twenty letters go in and a to o come out. Had the buffer made room by dropping its oldest
  // keys, the first one read would be f.
  for (char c = 'a'; c < 'a' + 15; ++c) EXPECT_EQ(keys.Pop(), testing::Char(c));
}

// Two Escapes: the one the program's buffer takes is on its way to a poll;
// the one a full buffer drops is not.
TEST(LiveKeys, KeysWaitForThePollAndAnEscapeOnItsWayStopsTheWaiting) {
  // Feeds the translator directly, without SDL. Escape is passed without text because its key
  // event is enough to enter it.
  const auto type = [](LiveKeys& keys, char32_t symbol, std::uint16_t usage, const char* text) {
    keys.translator().KeyDown(KeyPress{usage, symbol});
    if (text) keys.translator().Text(text);
  };
  const auto escape = static_cast<std::uint16_t>(KeyUsage::Escape), a = static_cast<std::uint16_t>(KeyUsage::A);

  LiveKeys taken;
  type(taken, 'a', a, "a");
  // An ordinary key waiting is not enough; only an Escape sets this.
  EXPECT_FALSE(taken.EscapeWaiting());
  type(taken, kEscapeCode, escape, nullptr);
  EXPECT_TRUE(taken.EscapeWaiting());
  TypeAhead buffer;
  taken.FillTypeAhead(buffer);
  // The Escape has left the live keys but sits in the program's buffer, so it still counts as on
  // its way.
  EXPECT_TRUE(taken.EscapeWaiting());
  EXPECT_EQ(buffer.Pop(), testing::Char('a'));
  EXPECT_EQ(buffer.Pop(), testing::Char(kEscapeCode));
  EXPECT_EQ(buffer.Pop(), std::nullopt);

  LiveKeys dropped;
  TypeAhead full;
  while (full.size() < TypeAhead::kCapacity) full.Push(testing::Char('x'));
  type(dropped, kEscapeCode, escape, nullptr);
  // Until the transfer is tried, the Escape counts as waiting even though the buffer is already
  // full.
  EXPECT_TRUE(dropped.EscapeWaiting());
  dropped.FillTypeAhead(full);
  // The full buffer refused the Escape, so no poll will ever return it. If the flag stayed set,
  // waits would be cut short for a key that does not arrive.
  EXPECT_FALSE(dropped.EscapeWaiting());
  EXPECT_EQ(full.size(), TypeAhead::kCapacity);
}

TEST(PcClock, HundredthsFollowTheTimerTick) {
  struct Case {
    std::int64_t micros;
    std::int32_t hundredths;
  };
  // A tick is 54925.49 us; the hundredths are those of the tick's start.
  for (const Case& c : {Case{0, 0}, Case{54'925, 0}, Case{54'926, 5}, Case{1'000'000, 98},
                        Case{3'600'000'000, 359'998}, Case{43'200'000'000, 4'319'999},
                        Case{kMicrosPerDay - 10'000, 8'639'994}, Case{kMicrosPerDay - 1, 8'639'999}}) {
    // At 1'000'000 us, 18 whole ticks have passed and the last began at 988'659 us, which gives
    // 98. At 54'926 us the first tick has just ended, at 5.49 hundredths, cut to 5. The last
    // microsecond of the day gives 8'639'999, still below the 8'640'000 of a full day.
    EXPECT_EQ(TickHundredths(c.micros), c.hundredths) << c.micros;
  }
}

TEST(PcClock, ReadsWithinATickAgreeAndTicksNeverGoBack) {
  std::int32_t previous = 0;
  int changes = 0;
  // Steps of 1 ms are far shorter than a tick of about 55 ms, so no tick can slip by between two
  // reads.
  for (std::int64_t micros = 0; micros < 10'000'000; micros += 1'000) {
    const std::int32_t now = TickHundredths(micros);
    ASSERT_GE(now, previous);
    if (now != previous) ++changes;
    previous = now;
  }
  // 10'000'000 / 54925.49 is 182.06. Neighbouring ticks lie more than five hundredths apart, so
  // each one changes the value and the changes count the ticks.
  EXPECT_EQ(changes, 182);  // ten seconds of 18.2 ticks
}

TEST(Picture, APaletteChangeRecoloursEveryPixelOfItsAttribute) {
  Screen screen;
  // Attribute 5 is spread in two patterns, every seventh pixel and every i % 16 == 5, so its
  // pixels fall at varying places among the others.
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) screen.pixels[i] = static_cast<std::uint8_t>(i % 7 == 0 ? 5 : i % 16);
  std::vector<std::uint32_t> before(screen.pixels.size()), after(screen.pixels.size());
  ConvertScreen(screen, before.data(), kScreenWidth);
  // Palette entries have six bits a channel, so 63 is full intensity and must become 0xFF, not
  // 0xFC.
  screen.palette[5] = {63, 0, 0};
  ConvertScreen(screen, after.data(), kScreenWidth);
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
    // Pixels of other attributes must match the first conversion exactly: a palette change touches
    // nothing else.
    const std::uint32_t expected = screen.pixels[i] == 5 ? 0xFFFF0000u : before[i];
    ASSERT_EQ(after[i], expected) << i;
  }
  EXPECT_EQ(before[1], 0xFF0000AAu);  // attribute 1, default blue
}

TEST(Picture, ThePictureFitsAt4By3WithABorder) {
  struct Case {
    int width, height;
    PictureRect fill, integer;
  };
  // Each rectangle is x, y, width, height. In 1366x768 the height limits Fill to 1024x768, leaving
  // (1366 - 1024) / 2 = 171 on the left; Integer has room only for 640x480. Sizes round down, as
  // 959 * 4 / 3 becomes 1278. A window too small for one whole copy gets the Fill rectangle in
  // both modes, and tiny or empty windows may give a zero height.
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}},
      {1280, 1024, {0, 32, 1280, 960}, {0, 32, 1280, 960}},
      {1920, 1080, {240, 0, 1440, 1080}, {320, 60, 1280, 960}},
      {1366, 768, {171, 0, 1024, 768}, {363, 144, 640, 480}},
      {2560, 1440, {320, 0, 1920, 1440}, {320, 0, 1920, 1440}},
      {2560, 1920, {0, 0, 2560, 1920}, {0, 0, 2560, 1920}},
      {1279, 959, {0, 0, 1278, 959}, {319, 239, 640, 480}},
      {1000, 2000, {0, 625, 1000, 750}, {180, 760, 640, 480}},
      {600, 400, {33, 0, 533, 400}, {33, 0, 533, 400}},
      {320, 480, {0, 120, 320, 240}, {0, 120, 320, 240}},
      {1, 1, {0, 0, 1, 0}, {0, 0, 1, 0}},
      {0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPicture(c.width, c.height, PictureScale::Fill), c.fill) << c.width << "x" << c.height;
    EXPECT_EQ(FitPicture(c.width, c.height, PictureScale::Integer), c.integer) << c.width << "x" << c.height;
  }
  // The smaller axis decides: 1920 holds three widths, but 1040 only two heights. The last case,
  // too low for even one copy, still gives 1, so callers can multiply by the result.
  EXPECT_EQ(WholeScale(1920, 1040), 2);
  EXPECT_EQ(WholeScale(3840, 2160), 4);
  EXPECT_EQ(WholeScale(800, 400), 1);
}

TEST(Picture, TapsAreNearestAtWholeScalesAndBlendEachEdgeIntoOnePixel) {
  for (const int scale : {1, 2, 3, 5}) {
    // A tap names a source pixel and the weight, in 256ths, of the pixel after it. Weight 0 is a
    // plain copy, so whole scales stay sharp.
    const auto taps = ScaleTaps(kScreenWidth * scale, kScreenWidth);
    for (int x = 0; x < kScreenWidth * scale; ++x) {
      ASSERT_EQ(taps[static_cast<std::size_t>(x)], (ScaleTap{static_cast<std::uint16_t>(x / scale), 0})) << x;
    }
  }
  // 1.6 times: enlarged twice, then 0.8 times linearly.
  EXPECT_EQ(NearestStepScale(1024, kScreenWidth), 2);
  const auto taps = ScaleTaps(1024, kScreenWidth);
  // Output pixel x looks at 1.25x + 0.125 in the doubled row, where pixels 0 and 1 are source 0, 2
  // and 3 are source 1, and so on. For x = 1 that is 1.375, between sources 0 and 1, with weight
  // 0.375 * 256 = 96. For x = 2 it is 2.625, where both neighbours are source 1, hence weight 0.
  const std::vector<ScaleTap> start{{0, 0}, {0, 96}, {1, 0}, {1, 224}, {2, 32}, {3, 0}};
  EXPECT_EQ(std::vector<ScaleTap>(taps.begin(), taps.begin() + 6), start);
  // The last output pixel must be a plain copy, as there is no pixel beyond the edge to blend
  // with.
  EXPECT_EQ(taps.back(), (ScaleTap{kScreenWidth - 1, 0}));

  for (const int size : {641, 700, 960, 1000, 1024, 1279, 1281, 1440, 1919, 2000, 3000}) {
    SCOPED_TRACE(size);
    const auto axis = ScaleTaps(size, kScreenWidth);
    ASSERT_EQ(axis.size(), static_cast<std::size_t>(size));
    std::vector<int> blendsOfEdge(kScreenWidth), shown(kScreenWidth);
    double previous = 0;
    for (const ScaleTap& tap : axis) {
      ASSERT_LT(tap.weight, 256);
      // A tap with a weight also reads source + 1, so that index has to stay inside the screen
      // too.
      ASSERT_LT(tap.source + (tap.weight > 0), kScreenWidth);
      const double position = tap.source + tap.weight / 256.0;
      ASSERT_GE(position, previous);  // in order
      previous = position;
      if (tap.weight > 0) ++blendsOfEdge[tap.source];
      // Credits the pixel that contributes more; an even 128 goes to the later one.
      ++shown[tap.weight < 128 ? tap.source : tap.source + 1];
    }
    // An edge between two screen pixels may be mixed in one output pixel at most; more would look
    // blurred.
    EXPECT_LE(*std::max_element(blendsOfEdge.begin(), blendsOfEdge.end()), 1);
    // Enlarging, every screen pixel stays in sight.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), 0);
  }
}

// The scaled picture pixel by pixel, from the taps alone.
std::uint32_t ReferencePixel(const std::function<std::uint32_t(int, int)>& colourAt, const std::vector<ScaleTap>& columns,
                             const std::vector<ScaleTap>& rows, int x, int y) {
  // Blending runs along the columns first and then between the two rows. Rounding makes the order
  // matter for an exact comparison.
  const ScaleTap column = columns[static_cast<std::size_t>(x)], row = rows[static_cast<std::size_t>(y)];
  const auto along = [&](int screenRow) {
    if (column.weight == 0) return colourAt(column.source, screenRow);
    return BlendColours(colourAt(column.source, screenRow), colourAt(column.source + 1, screenRow), column.weight);
  };
  // With weight 0 the next row is not fetched at all, which keeps the last row from reading below
  // the screen.
  return row.weight == 0 ? along(row.source) : BlendColours(along(row.source), along(row.source + 1), row.weight);
}

TEST(Picture, TheScaledPictureIsTheReferencePixelByPixel) {
  // Two busy screens in palettes of their own, every byte a pixel can hold.
  std::mt19937 seeded(29);
  // Two screens of 640 by 480 pixels are too much to put on the stack with confidence, hence the
  // heap.
  auto screens = std::make_unique<std::array<Screen, 2>>();
  for (Screen& screen : *screens) {
    // Most pixels are 0 to 2, so equal neighbours are common; about one in seven gets any byte,
    // including values above 15.
    for (auto& pixel : screen.pixels) pixel = static_cast<std::uint8_t>(seeded() % 7 == 0 ? seeded() : seeded() % 3);
    for (Rgb6& colour : screen.palette) colour = {std::uint8_t(seeded() % 64), std::uint8_t(seeded() % 64), std::uint8_t(seeded() % 64)};
  }
  constexpr std::uint32_t kGap = 0x5A5A5A5Au;
  const struct {
    int width, height;
  } sizes[] = {{1, 1},       {2, 1},       {3, 2},        {7, 5},       {320, 240},   {533, 400},
               {639, 479},   {640, 480},   {641, 481},    {640, 960},   {1000, 750},  {1024, 768},
               {1278, 959},  {1280, 960},  {1281, 960},   {1366, 768},  {1440, 1080}, {1920, 1440}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ScaledPicture picture(size.width, size.height);
    const auto columns = ScaleTaps(size.width, kScreenWidth), rows = ScaleTaps(size.height, kScreenHeight);
    // Into a buffer wider than the picture, with rows above and below: the
    // gaps stay as they were.
    const std::size_t pitch = static_cast<std::size_t>(size.width) + 3;
    // The buffer has one spare row above and below. With the origin one row down and one pixel in,
    // each line has one gap pixel on the left and two on the right.
    std::vector<std::uint32_t> buffer(pitch * static_cast<std::size_t>(size.height + 2), kGap);
    std::uint32_t* const origin = buffer.data() + pitch + 1;
    const auto check = [&](const std::function<std::uint32_t(int, int)>& colourAt, const char* what) {
      for (int y = -1; y <= size.height; ++y) {
        // From -1 to pitch - 2, which together with the extra rows visits every element of the
        // buffer exactly once.
        for (int x = -1; x + 1 < static_cast<int>(pitch); ++x) {
          // The arithmetic is signed because y and x start at -1; unsigned values would wrap
          // around.
          const std::uint32_t shown = origin[static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(pitch) + x];
          const bool inside = x >= 0 && y >= 0 && x < size.width && y < size.height;
          const std::uint32_t expected = inside ? ReferencePixel(colourAt, columns, rows, x, y) : kGap;
          // A failed ASSERT leaves only this lambda, so the remaining screens and sizes are still
          // checked.
          ASSERT_EQ(shown, expected) << what << " at " << x << "," << y;
        }
      }
    };
    // The second screen drawn over the first leaves nothing of it.
    for (const Screen& screen : *screens) {
      picture.Draw(screen, origin, pitch);
      const auto colours = ArgbColours(screen.palette);
      // Only the low four bits select a colour, so bytes above 15 must draw like their low half.
      check([&](int x, int y) { return colours[screen.at(x, y) & 0x0F]; }, "screen");
    }
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    // All 32 bits are random, so the alpha byte is compared along with the colours.
    for (auto& pixel : argb) pixel = static_cast<std::uint32_t>(seeded());
    picture.Draw(argb.data(), origin, pitch);
    check([&](int x, int y) { return argb[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)]; },
          "ARGB picture");
  }
}

TEST(FaultScreen, TheTextSitsOnTheGridFromTheTopRow) {
  // A row has 80 columns, so 85 letters fill one row and leave five for the next. The prompt then
  // starts a row of its own.
  const std::string message(85, 'O');  // longer than a row: it goes on in the next
  const auto rows = GridLines({message, kReturnPrompt});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], "OOOOO");
  EXPECT_EQ(rows[2], kReturnPrompt);

  constexpr std::uint32_t kPicture = 0xFF123456u;
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, kPicture);
  // The result is the height covered in screen pixels: three rows of 16, or 48.
  EXPECT_EQ(DrawFaultText(message, argb.data(), kScreenWidth), 3 * kCellHeight);
  const auto at = [&](int x, int y) { return argb[static_cast<std::size_t>(y) * kScreenWidth + x]; };
  // Row 2, column 0 holds 'H' in white on black.
  const Glyph8x16& h = Glyph('H');
  for (int line = 0; line < kCellHeight; ++line) {
    for (int bit = 0; bit < kCellWidth; ++bit) {
      // The highest bit of a glyph row is its leftmost pixel. Clear bits are painted black rather
      // than skipped, so the text stays readable over any picture.
      ASSERT_EQ(at(bit, 2 * kCellHeight + line), (h[line] & (0x80 >> bit)) ? 0xFFFFFFFFu : 0xFF000000u);
    }
  }
  // Beyond the text the picture shows through.
  EXPECT_EQ(at(5 * kCellWidth, kCellHeight), kPicture);  // after "OOOOO"
  EXPECT_EQ(at(0, 3 * kCellHeight), kPicture);            // below the prompt

  // A message longer than the grid fills it and no more.
  const std::string flood(kTextColumns * (kTextRows + 5), 'O');
  // Five rows too many are asked for, and the height still stops at the screen's. Drawing them
  // would run past the end of the array.
  EXPECT_EQ(DrawFaultText(flood, argb.data(), kScreenWidth), kScreenHeight);
}

TEST(Font, EveryPrintableGlyphIsDrawnDistinctAndClearOfItsNeighbours) {
  // Holds the bitmaps seen so far; insert reports false when an identical one is already there.
  std::set<Glyph8x16> seen;
  for (int c = kFirstGlyph; c < kFirstGlyph + kGlyphCount; ++c) {
    const Glyph8x16& glyph = Glyph(static_cast<char>(c));
    const bool blank = std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row == 0; });
    // Checked both ways: the space must be empty and every other glyph must have some pixel set.
    EXPECT_EQ(blank, c == ' ') << static_cast<char>(c);
    EXPECT_TRUE(seen.insert(glyph).second) << static_cast<char>(c) << " repeats another glyph";
    // The lowest bit is the rightmost column; keeping it clear leaves a gap before the next
    // character.
    for (int line = 0; line < kCellHeight; ++line) EXPECT_EQ(glyph[line] & 1, 0) << static_cast<char>(c);
    // The top two lines and the bottom one stay empty, so glyphs in neighbouring text rows do not
    // touch.
    EXPECT_EQ(glyph[0] | glyph[1] | glyph[15], 0) << static_cast<char>(c);
  }
  // Addresses are compared, so a character outside the font must yield the question mark's own
  // glyph, both just above the range and below it.
  EXPECT_EQ(&Glyph('\x7f'), &Glyph('?'));
  EXPECT_EQ(&Glyph('\n'), &Glyph('?'));
}

}  // namespace
}  // namespace vgademo
