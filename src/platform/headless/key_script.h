#pragma once
// The scripted keyboard of a headless run: "POLL:KEY,POLL:KEY,...".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/keyboard.h"

namespace vgademo {

struct ScriptedKey {
  std::uint64_t poll;  // enters the buffer just before this poll, counted from 1
  KeyEntry key;
  bool operator==(const ScriptedKey&) const = default;
};

// The key a US PC keyboard gives for a name such as "a", "esc", "f1", "pgdn".
std::optional<KeyEntry> KeyByName(std::string_view name);

// Every name KeyByName knows, runs of numbered ones as one:
// "a-z 0-9 space ... f1-f12 ... del".
std::string KeyNames();

// The name a key script gives the key, or nullopt for a key it cannot
// write. A key that types a character is named by it alone, as a poll
// returns it.
std::optional<std::string> NameOfKey(KeyEntry key);

// Parses a key script; on error returns nullopt and names the bad item in
// `error`. Keys come back in script order.
std::optional<std::vector<ScriptedKey>> ParseKeyScript(std::string_view script, std::string& error);

// The poll counter's last value: the poll that would bring it there is never
// made, since the number of the poll after it could not be counted. So the
// last poll a run can make is the one before.
inline constexpr std::uint64_t kPollsCounted = UINT64_MAX;

// The poll that takes the script's first Escape to get into the buffer, or
// nullopt when none ever is taken. Every poll takes one waiting key, so the
// buffer's fill is known in advance: an Escape that finds it full is
// dropped, and one that waits behind others is taken as many polls later,
// unless that lies at or past the poll counter's last value.
std::optional<std::uint64_t> PollTakingEscape(std::vector<ScriptedKey> keys);

}  // namespace vgademo
