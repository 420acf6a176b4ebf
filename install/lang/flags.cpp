// The pictures on the language buttons, one per language that has a button.
#include "lang/tables.h"

// After the declarations above, which give the pictures their names.
#include "flag_pictures.cpp"
