#include "effects/closing_squares.h"

#include "effects/program.h"

namespace vgademo {

void RunClosingSquares(Program& program) { RunPlaceholder(program); }

}  // namespace vgademo
