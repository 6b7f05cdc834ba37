// Colours, background picture and defaults of the main window.
#include "app/Form1.h"

namespace lumetick {

void Form1::PickColorFor(int) {}
void Form1::mnuBackPictureClick() {}
void Form1::mnuItemDefaultsClick() {}

} // namespace lumetick
