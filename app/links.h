#pragma once
// The output-name rule and the addresses the window opens.
#include <QString>
#include <QStringList>

// The input path up to (not including) the last "." of its file name (the
// whole text when the file name has none), followed by "-mvtx". Only the end
// of the path changes.
QString generatedOutputName(const QString &inputPath);

// The path up to the last "." of its file name (the whole text when the file
// name has none).
QString pathWithoutExtension(const QString &path);

// The save dialog's filter: "Supported extensions" with the patterns of the
// given containers, "Supported extensions (*.mp4 *.mkv ...)".
QString supportedExtensionsFilter(const QStringList &containers);

// The path the output line holds for a chosen output file: the file without
// `container` (".mp4"), which job creation adds, when its name ends with it
// in any letter case; otherwise the file as chosen.
QString withoutContainerExtension(const QString &file, const QString &container);

// The container of `containers` (".mp4", ".mkv", ...) whose extension ends
// the name of `file` in any letter case, as withoutContainerExtension takes
// it off (the longest where several do); empty where none does.
QString offeredContainerOf(const QString &file, const QStringList &containers);

// The sample clip of the application folder.
QString sampleClipPath();

// The product's support page (the F1 key, the welcome line, Help buttons).
QString supportPageUrl();
