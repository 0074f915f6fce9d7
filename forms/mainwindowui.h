#pragma once
// The main window's form record: one pointer per widget, filled by setupUi.
#include "ui_morvantixmv.h"

class QMainWindow;

struct MainWindowUi : public Ui_MorvantixMV {};

void setupUi(MainWindowUi *ui, QMainWindow *window);
void retranslateUi(MainWindowUi *ui, QMainWindow *window);
