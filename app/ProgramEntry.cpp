// The program's entry sequence: the application object, the three forms, the
// one-time start-up and the message loop.
#include <windows.h>

#include <exception>
#include <memory>

#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "app/StartUpTrace.h"
#include "platform/Application.h"

StartUpStepHook StartUpStepDone = nullptr;

int RunProgram() {
  std::unique_ptr<TMainForm> mainForm;
  std::unique_ptr<TOptionsForm> optionsForm;
  std::unique_ptr<TSearchForm> searchForm;
  try {
    Application.Initialize();
    Application.SetTitle("Orvane");
    ShowWindow(Application.Handle(), SW_HIDE);
    StopAppWindowFromAppearingOnTaskbar();
    // The program lives in the tray: the main form is not shown by the loop.
    Application.SetShowMainForm(false);
    MarkStartUpStep("application object");

    mainForm.reset(new TMainForm());
    MainForm = mainForm.get();
    Application.SetMainForm(MainForm);
    MarkStartUpStep("main form (objects)");
    MainForm->ConstructProgram();
    optionsForm.reset(new TOptionsForm());
    OptionsForm = optionsForm.get();
    MarkStartUpStep("options form (objects)");
    searchForm.reset(new TSearchForm());
    SearchForm = searchForm.get();
    MarkStartUpStep("search form (objects)");

    MainForm->DoStartUp();
    MarkStartUpStep("message loop");
    Application.Run();
  } catch (const std::exception& e) {
    Application.HandleException(&e);
  } catch (...) {
    Application.HandleException(nullptr);
  }
  // Forms go in the reverse order of their making; the main form last.
  searchForm.reset();
  SearchForm = nullptr;
  optionsForm.reset();
  OptionsForm = nullptr;
  Application.SetMainForm(nullptr);
  mainForm.reset();
  return 0;
}
