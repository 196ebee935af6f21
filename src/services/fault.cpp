/*
 * Gives faults their message text and throws them to unwind the run.
 */
#include "services/fault.h"

namespace vgademo {

std::string_view FaultMessage(Fault fault) {
  switch (fault) {
    case Fault::IllegalFunctionCall: return "Illegal function call";
    case Fault::Overflow: return "Overflow";
    case Fault::ArithmeticMode: return "Extended precision unavailable";
  }
  // Reached only for a value that names no enumerator.
  return "Illegal function call";
}

void RaiseFault(Fault fault) { throw FaultRaised{fault}; }

}  // namespace vgademo
