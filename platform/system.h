#pragma once
// Small system services: processor count, TLS support, hardware-encoder
// driver libraries, the command shell and detached commands.
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Logical processors of the machine (GetSystemInfo on Windows).
int processorCount();

// The first TLS dependency that is missing, or an empty string when TLS works.
// On Windows these are the files "libssl-1_1-x64.dll", "libcrypto-1_1-x64.dll"
// and "qopensslbackend.dll" (in "tls") of the application folder; elsewhere
// Qt's own answer whether TLS is supported (the first name is reported when
// it is not).
QString missingTlsDependency();

enum class HardwareEncoderLibrary {
    Nvenc,
    Amf,
};

// Whether the driver library of a hardware encoder is present. On Windows the
// file "<windowsDir>\System32\nvEncodeAPI64.dll" or "...\amfrt64.dll";
// elsewhere the same drivers' libraries as the dynamic loader finds them.
bool hardwareEncoderLibraryPresent(HardwareEncoderLibrary library, const QString &windowsDir);

// A command run through the system shell: "cmd.exe" "/C" words... on Windows,
// "/bin/sh" "-c" "<words quoted and joined>" elsewhere. Only for the program's
// fixed command lines, never for user input.
struct ShellCommand
{
    QString program;
    QStringList arguments;
};
ShellCommand shellCommand(const QStringList &words);

// The end-of-queue session commands (shut down the computer, sign out).
enum class SessionAction {
    SignOut,
    Shutdown,
};
ShellCommand sessionCommand(SessionAction action);

// Starts a command detached (not tracked). Tests install an observer that
// receives the command instead of it being started.
bool startDetached(const ShellCommand &command);
void setDetachedCommandObserver(std::function<void(const ShellCommand &)> observer);

} // namespace platform
