// Fields, trimming and replacing (no Win32 here: builds natively too).
#include "kvutils/Kvutils_mini.h"
