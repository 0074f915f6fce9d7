#include "mainwindow.h"

#include "mainwindowui.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QShowEvent>

Morvantix::Morvantix(QWidget *parent)
    : QMainWindow(parent)
{
    ui = new MainWindowUi();
    ::setupUi(ui, this);
}

Morvantix::~Morvantix()
{
    delete ui;
}

void Morvantix::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
}

void Morvantix::dragEnterEvent(QDragEnterEvent *event)
{
    QMainWindow::dragEnterEvent(event);
}

void Morvantix::dropEvent(QDropEvent *event)
{
    QMainWindow::dropEvent(event);
}

void Morvantix::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
}
