#include "effects/rings_and_sweeps.h"

#include "effects/program.h"

namespace vgademo {

void RunRingsAndSweeps(Program& program) { RunPlaceholder(program); }

}  // namespace vgademo
