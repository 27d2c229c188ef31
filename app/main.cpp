// Orvane's entry point: the application object, the three forms, the one-time
// start-up and the message loop.
#include <windows.h>

#include <exception>
#include <memory>

#include "app/MainFormUnit.h"
#include "app/OptionsFormUnit.h"
#include "platform/Application.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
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

    mainForm.reset(new TMainForm());
    MainForm = mainForm.get();
    Application.SetMainForm(MainForm);
    MainForm->ConstructProgram();
    optionsForm.reset(new TOptionsForm());
    OptionsForm = optionsForm.get();
    searchForm.reset(new TSearchForm());
    SearchForm = searchForm.get();

    MainForm->DoStartUp();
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
