// The create-picture command of the main window.
#include "app/main_window.h"

namespace derovar {

void TForm1::b_createClick() {
    // Rendering joins in a later step.
}

}  // namespace derovar
