/*
 * Holds the sixteen start colours, 6 bits per channel, that a new Screen and both palette resets
 * copy.
 */
#include "services/screen.h"

namespace vgademo {

const Palette kDefaultPalette = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},   {42, 21, 0},   {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};

}  // namespace vgademo
