#include "effects/sliding_lines.h"

#include "effects/program.h"

namespace vgademo {

void RunSlidingLines(Program& program) { RunPlaceholder(program); }

}  // namespace vgademo
