// The settings the options form keeps in "Orvane.ini": the 38 entries of its
// property saver (key = property path), in the order they are applied on load,
// and the window placement binding shared by the three forms.
#pragma once

#include <vector>

#include "platform/Storage.h"

class TForm;
class TOptionsForm;

// Number of entries in the options form's saver (two of them name no control).
constexpr int OptionEntryCount = 38;

// The saver entries bound to the form's controls. Integer kinds are written
// with "%d", Booleans/enumerations/sets/texts as quoted strings; an entry that
// names no control has no getter (its key is removed on save) and no setter.
std::vector<TrsProperty> OptionProperties(TOptionsForm& form);

// Gives every option control its default value.
void ApplyOptionDefaults(TOptionsForm& form);

// "FormPlacement" of a form: written from its window placement (showCmd 2 while the
// application is minimized when the form is the application's main form); read back
// onto it when it has exactly ten numbers, and a form that opens centred then keeps
// the stored place.
void BindFormPlacement(TrsPropSaver& saver, TForm& form, bool applicationMainForm);
