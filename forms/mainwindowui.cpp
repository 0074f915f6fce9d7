#include "forms/mainwindowui.h"

#include "forms/lineeditstart.h"

#include <QMainWindow>

// The images live in the core library, which is linked statically: register
// them before the form loads its pixmaps and icons.
static void initFormResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)registered;
}

void setupUi(MainWindowUi *ui, QMainWindow *window)
{
    initFormResources();
    ui->setupUi(window);
    showValuesFromStart(window);
}

void retranslateUi(MainWindowUi *ui, QMainWindow *window)
{
    ui->retranslateUi(window);
}
