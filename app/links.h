#pragma once
// The output-name rule and the addresses the window opens.
#include <QString>

// The input path up to (not including) the last "." of its file name (the
// whole text when the file name has none), followed by "-mvtx". Only the end
// of the path changes.
QString generatedOutputName(const QString &inputPath);

// The path up to the last "." of its file name (the whole text when the file
// name has none).
QString pathWithoutExtension(const QString &path);

// The sample clip of the application folder.
QString sampleClipPath();

// The product's support page (the F1 key, the welcome line, Help buttons).
QString supportPageUrl();
