#include "effects/ring_ripples.h"

#include "effects/program.h"

namespace vgademo {

void RunRingRipples(Program& program) { RunPlaceholder(program); }

}  // namespace vgademo
