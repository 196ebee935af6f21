/*
 * Clears the screen, then polls until a key lands in lastKey.
 */
#include "effects/program.h"

namespace vgademo {

void RunPlaceholder(Program& program) {
  program.services.ClearScreen();
  program.services.SetScreenMode();
  while (!program.KeyPressed()) {
  }
}

}  // namespace vgademo
