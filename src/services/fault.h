#pragma once
// Faults: a request outside its service's domain stops the program, which
// shows the fault's message and the return prompt.
#include <cstdint>
#include <string_view>

namespace vgademo {

// ArithmeticMode: the hardware's extended arithmetic is not set up as every
// number rule needs it (numbers.h), so no effect may compute.
enum class Fault : std::uint8_t { IllegalFunctionCall, Overflow, ArithmeticMode };

// The program's fault message for a fault, as the fault report shows it.
std::string_view FaultMessage(Fault fault);
inline constexpr std::string_view kReturnPrompt = "Hit any key to return to system";

// Thrown by RaiseFault; caught only where the run ends, which reports it.
struct FaultRaised {
  Fault fault;
};

// The one path by which a domain violation stops the program.
[[noreturn]] void RaiseFault(Fault fault);

}  // namespace vgademo
