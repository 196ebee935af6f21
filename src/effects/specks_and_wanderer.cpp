#include "effects/specks_and_wanderer.h"

#include "effects/program.h"

namespace vgademo {

void RunSpecksAndWanderer(Program& program) { RunPlaceholder(program); }

}  // namespace vgademo
