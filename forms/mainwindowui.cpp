#include "mainwindowui.h"

#include <QMainWindow>

void setupUi(MainWindowUi *ui, QMainWindow *window)
{
    ui->setupUi(window);
}

void retranslateUi(MainWindowUi *ui, QMainWindow *window)
{
    ui->retranslateUi(window);
}
