/*
 * Writes the state a run ended in as one line of JSON, appended piece by piece to a string, and
 * maps end reasons to their names and back. The numbers that may be fractional go through
 * AppendSingle, the whole ones through std::to_string. Nothing is escaped, so the names put in
 * must hold no quotes or backslashes.
 */
#include "app/report.h"

#include <cmath>

#include "app/decimal_text.h"

namespace vgademo {
namespace {

// EndNamed searches this list, so a reason added to EndName but not here could be written and
// never read back.
constexpr EndReason kEndReasons[] = {EndReason::Escape, EndReason::MaxPolls, EndReason::Fault,
                                     EndReason::WindowClosed, EndReason::Signal, EndReason::DisplayLost};

// Shortest text that reads back as the same single; JSON has no infinity or
// NaN, so those are written as null.
void AppendSingle(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  out += ShortestSingle(value);
}

}  // namespace

std::string_view EndName(EndReason reason) {
  switch (reason) {
    case EndReason::Escape: return "escape";
    case EndReason::MaxPolls: return "max-polls";
    case EndReason::Fault: return "fault";
    case EndReason::WindowClosed: return "window-closed";
    case EndReason::Signal: return "signal";
    case EndReason::DisplayLost: return "display-lost";
  }
  // Reached only by a value outside the cases above; it keeps the function from running off its
  // end.
  return "fault";
}

std::optional<EndReason> EndNamed(std::string_view name) {
  for (const EndReason reason : kEndReasons) {
    if (EndName(reason) == name) return reason;
  }
  return std::nullopt;
}

std::string FormatReport(const Program& program, const RunOutcome& outcome) {
  const Services& s = program.stage.services;
  std::string out = "{\"end\": \"";
  out += EndName(outcome.reason);
  out += "\", \"effect\": ";
  AppendSingle(out, program.effectNumber);
  out += ", \"polls\": " + std::to_string(s.pollsMade());
  out += ", \"rnd_state\": " + std::to_string(s.generator().state());
  out += ", \"last_key\": [";
  for (std::size_t i = 0; i < s.latestPoll().size(); ++i) {
    if (i) out += ", ";
    // Through unsigned char a byte above 127 prints as 128 to 255, even where char is signed.
    out += std::to_string(static_cast<unsigned char>(s.latestPoll()[i]));
  }
  out += "], \"cells\": {";
  bool first = true;
  for (const CellField& field : kCellFields) {
    if (!first) out += ", ";
    first = false;
    out += "\"";
    out += field.name;
    out += "\": ";
    AppendSingle(out, program.stage.cells.*field.member);
  }
  out += "}, \"palette\": [";
  for (std::size_t a = 0; a < s.screen().palette.size(); ++a) {
    const Rgb6& c = s.screen().palette[a];
    if (a) out += ", ";
    out += '[';
    // Appending the channel itself would add one character with that code, not its digits.
    out += std::to_string(c.red);
    out += ", ";
    out += std::to_string(c.green);
    out += ", ";
    out += std::to_string(c.blue);
    out += ']';
  }
  out += "]}";
  return out;
}

}  // namespace vgademo
