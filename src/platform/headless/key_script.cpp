/*
 * Translates between key names and KeyEntry values, and works out when a scripted Escape is taken.
 * Two constant tables drive KeyByName, NameOfKey and KeyNames, so an entry added to either is
 * known to all three. ParseKeyScript splits a script at its commas and looks each name up through
 * KeyByName. PollTakingEscape takes such a list and replays the filling and emptying of the
 * type-ahead buffer by count alone. No function keeps state between calls.
 */
#include "platform/headless/key_script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace vgademo {
namespace {

struct NamedKey {
  std::string_view name;
  KeyEntry key;
};

// Keys with no character: code 0, then the PC scan code.
constexpr std::array<NamedKey, 27> kNamedKeys = {{
    {"space", {32, 0}}, {"enter", {13, 0}}, {"tab", {9, 0}},    {"backspace", {8, 0}}, {"esc", {kEscapeCode, 0}},
    {"f1", {0, 59}},    {"f2", {0, 60}},    {"f3", {0, 61}},    {"f4", {0, 62}},       {"f5", {0, 63}},
    {"f6", {0, 64}},    {"f7", {0, 65}},    {"f8", {0, 66}},    {"f9", {0, 67}},       {"f10", {0, 68}},
    {"f11", {0, 133}},  {"f12", {0, 134}},  {"up", {0, 72}},    {"down", {0, 80}},     {"left", {0, 75}},
    {"right", {0, 77}}, {"home", {0, 71}},  {"end", {0, 79}},   {"pgup", {0, 73}},     {"pgdn", {0, 81}},
    {"ins", {0, 82}},   {"del", {0, 83}},
}};

// The names of one character: a letter or a digit, which is its own code.
constexpr std::string_view kCharacterRanges[] = {"az", "09"};

}  // namespace

std::optional<KeyEntry> KeyByName(std::string_view name) {
  // Reads name[0], so it may run only on a non-empty name; the size test ahead of it in the
  // condition sees to that.
  const auto within = [&](std::string_view range) { return name[0] >= range[0] && name[0] <= range[1]; };
  if (name.size() == 1 && std::any_of(std::begin(kCharacterRanges), std::end(kCharacterRanges), within)) {
    return KeyEntry{static_cast<std::uint8_t>(name[0]), 0};
  }
  for (const NamedKey& named : kNamedKeys) {
    // The match is exact and case counts: "f1" is found, "F1" is not.
    if (named.name == name) return named.key;
  }
  return std::nullopt;
}

std::string KeyNames() {
  std::string names;
  for (const std::string_view range : kCharacterRanges) names += std::string{range[0], '-', range[1], ' '};
  // "f12" as "f" and 12; a name without a number has none.
  const auto numbered = [](std::string_view name) {
    // A name without a digit gives npos, cut here to the name's length: the number part is then
    // empty, from_chars leaves -1 in place and the prefix is the whole name.
    const std::size_t at = std::min(name.find_first_of("0123456789"), name.size());
    int number = -1;
    std::from_chars(name.data() + at, name.data() + name.size(), number);
    return std::pair{name.substr(0, at), number};
  };
  // A run of names numbered one after another, such as f1 to f12, is one.
  for (std::size_t first = 0, last = 0; first < kNamedKeys.size(); first = ++last) {
    // Runs are found between neighbours only, so f1 to f12 fold into "f1-f12" just as long as
    // their table rows stay together and in order.
    const auto [prefix, number] = numbered(kNamedKeys[first].name);
    while (number >= 0 && last + 1 < kNamedKeys.size() &&
           numbered(kNamedKeys[last + 1].name) == std::pair{prefix, number + static_cast<int>(last - first) + 1}) {
      ++last;
    }
    names += std::string(kNamedKeys[first].name) + (last > first ? "-" + std::string(kNamedKeys[last].name) : "") + " ";
  }
  // Each entry ends in a space; the ranges guarantee at least one entry, so there is a last space
  // to drop.
  names.pop_back();
  return names;
}

std::optional<std::string> NameOfKey(KeyEntry key) {
  const auto within = [&](std::string_view range) { return key.character >= range[0] && key.character <= range[1]; };
  if (std::any_of(std::begin(kCharacterRanges), std::end(kCharacterRanges), within)) {
    return std::string(1, static_cast<char>(key.character));
  }
  for (const NamedKey& named : kNamedKeys) {
    // A key with a character matches by that alone, whatever its scan code; one without must match
    // in full. So code 13 with any scan code is "enter", while {0, 59} is "f1".
    if (key.character != 0 ? named.key.character == key.character : named.key == key) return std::string(named.name);
  }
  return std::nullopt;
}

std::optional<std::vector<ScriptedKey>> ParseKeyScript(std::string_view script, std::string& error) {
  std::vector<ScriptedKey> keys;
  std::size_t start = 0;
  for (;;) {
    // An empty script, or a comma at the end, still yields one empty item, which is then refused
    // as malformed.
    const std::size_t comma = script.find(',', start);
    const std::string_view item = script.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::size_t colon = item.find(':');
    std::uint64_t poll = 0;
    const char* pollEnd = item.data() + (colon == std::string_view::npos ? 0 : colon);
    const auto parsed = std::from_chars(item.data(), pollEnd, poll);
    const auto key = colon == std::string_view::npos ? std::nullopt : KeyByName(item.substr(colon + 1));
    // The number must fill everything before the colon: "12x:a", "-1:a" and a value beyond 64 bits
    // all fail here. This test comes before the one for the key, so an item without a colon is not
    // reported as an unknown name.
    if (colon == std::string_view::npos || colon == 0 || parsed.ec != std::errc() || parsed.ptr != pollEnd) {
      error = "malformed key item '" + std::string(item) + "' (expected POLL:KEY)";
      return std::nullopt;
    }
    if (poll < 1) {
      error = "key item '" + std::string(item) + "': POLL must be 1 or more";
      return std::nullopt;
    }
    if (!key) {
      error = "key item '" + std::string(item) + "': unknown key name";
      return std::nullopt;
    }
    keys.push_back({poll, *key});
    if (comma == std::string_view::npos) return keys;
    start = comma + 1;
  }
}

std::optional<std::uint64_t> PollTakingEscape(std::vector<ScriptedKey> keys) {
  // Stable, because keys due at the same poll enter the buffer in script order, and that order
  // decides how many wait ahead of the Escape.
  std::stable_sort(keys.begin(), keys.end(), [](const ScriptedKey& a, const ScriptedKey& b) { return a.poll < b.poll; });
  std::uint64_t waiting = 0;  // keys in the buffer after the latest poll
  std::uint64_t lastPoll = 0;
  for (std::size_t i = 0; i < keys.size();) {
    // Expects polls of 1 or more, as ParseKeyScript ensures; a 0 would wrap the subtraction below.
    const std::uint64_t poll = keys[i].poll;
    // The polls in between take one key each.
    waiting -= std::min(waiting, poll - lastPoll - 1);
    for (; i < keys.size() && keys[i].poll == poll; ++i) {
      if (waiting == TypeAhead::kCapacity) continue;  // dropped
      if (keys[i].key.character == kEscapeCode) {
        // Compares by subtraction, since poll + waiting could overflow. For "1:a,1:b,1:esc" two
        // keys wait ahead, so the answer is 1 + 2 = 3.
        if (waiting >= kPollsCounted - poll) return std::nullopt;
        return poll + waiting;
      }
      ++waiting;
    }
    // This poll takes a key too, but only after all of its own keys have entered.
    waiting -= std::min<std::uint64_t>(waiting, 1);
    lastPoll = poll;
  }
  return std::nullopt;
}

}  // namespace vgademo
