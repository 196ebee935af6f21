#include "effects/circle_trails.h"

#include "effects/program.h"

namespace vgademo {

void RunCircleTrails(Program& program) { RunPlaceholder(program); }

}  // namespace vgademo
