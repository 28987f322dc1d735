// The 3D cursor, the read-outs and the view controls of the main window.
#include "app/main_window.h"

namespace derovar {

void TForm1::rgClick() {}
void TForm1::CB1Click() {}
void TForm1::Button1Click() {}
void TForm1::i_ivMouseMove(int /*x*/, int /*y*/) {}
void TForm1::I_lMouseMove(int /*x*/, int /*y*/) {}
void TForm1::FormMouseWheelDown() {}
void TForm1::FormMouseWheelUp() {}

}  // namespace derovar
