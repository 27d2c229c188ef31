// Empty bodies for members not implemented yet, so the program links. Whoever
// implements a member removes its stub here in the same commit.
#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"

// ---- Main form: program construction, start-up and exit --------------------

// ---- Main form: tray, timers and hotkeys -----------------------------------

// ---- Main form: clipboard and paste -----------------------------------------

// ---- Main form: applying options and pop-up timers --------------------------
