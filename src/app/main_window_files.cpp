// Recomposition with shift and the picture file commands of the main window.
#include "app/main_window.h"

namespace derovar {

void TForm1::tbChange() {}
void TForm1::b_vClick() {}
void TForm1::N3Click() {}
void TForm1::save1Click() {}
void TForm1::N5Click() {}
void TForm1::savepicture1Click() {}
void TForm1::N2Click() {}

}  // namespace derovar
