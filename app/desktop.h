#pragma once
// Opening web pages, files and folders through the desktop's default handler.
#include <QUrl>

#include <functional>

// QDesktopServices::openUrl, or the observer while one is installed.
bool openDesktopUrl(const QUrl &url);

// Test hook: while an observer is installed it receives every address in
// place of the desktop, so tests open no browser or file manager.
void setDesktopUrlObserver(std::function<void(const QUrl &)> observer);
