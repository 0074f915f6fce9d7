#pragma once
// The main window's form record: one pointer per widget of the window, in the
// order setupUi creates them, named after the widgets' object names. The record
// owns nothing; the widgets belong to the window's parent-child tree.
#include "ui_morvantixmv.h"

class QMainWindow;

struct MainWindowUi : public Ui_MorvantixMV
{ };

static_assert(sizeof(MainWindowUi) == sizeof(Ui_MorvantixMV),
              "the form record adds nothing to the generated widget pointers");

// Builds every widget of the form on `window` and stores the pointers in `ui`
// (allocate the record value-initialised, `new MainWindowUi()`, so that every
// pointer is null until then). Runs retranslateUi as one of its steps.
void setupUi(MainWindowUi *ui, QMainWindow *window);
// Sets the form's texts: the window title, tab titles, labels, tooltips and items.
void retranslateUi(MainWindowUi *ui, QMainWindow *window);
