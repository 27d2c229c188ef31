// Construction of the options form (controls with their default values and the
// settings saver) and of the search form.
#include "app/OptionsFormUnit.h"

#include "app/MainFormUnit.h"
#include "app/OptionSettings.h"

TOptionsForm* OptionsForm = nullptr;
TSearchForm* SearchForm = nullptr;

TOptionsForm::TOptionsForm(TComponent* /*owner*/) : TForm("OptionsForm") {
  ApplyOptionDefaults(*this);
  rsPropSaver1.RootSection = "OptionsForm.rsPropSaver1";
  rsPropSaver1.Storage = MainForm ? &MainForm->rsStorage1 : nullptr;
  rsPropSaver1.Properties = OptionProperties(*this);
  BindFormPlacement(rsPropSaver1, *this, false);
  BuildLayout();
}

TOptionsForm::~TOptionsForm() {
  DestroyHandle();
  if (OptionsForm == this) OptionsForm = nullptr;
}

TSearchForm::TSearchForm(TComponent* /*owner*/) : TForm("SearchForm") {
  SetCaption("Search Orvane");
  SetBounds(344, 337, 337, 249);
  rsPropSaver1.RootSection = "SearchForm.rsPropSaver1";
  rsPropSaver1.Storage = MainForm ? &MainForm->rsStorage1 : nullptr;
  BindFormPlacement(rsPropSaver1, *this, false);
}

TSearchForm::~TSearchForm() {
  DestroyHandle();
  if (SearchForm == this) SearchForm = nullptr;
}
