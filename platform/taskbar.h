#pragma once
// Progress on the window's taskbar button: ITaskbarList3 on Windows; elsewhere
// a stand-in that only records its last state, which tests read.
#include <QtGlobal>

class TaskbarProgress
{
public:
    enum State {
        NoProgress,
        Indeterminate,
        Normal,
        Error,
        Paused,
    };

    // Creates the interface for the taskbar button of the top-level window
    // whose native id is `window` (a QWidget's winId(): the HWND on Windows)
    // and initialises it; returns nullptr when the system offers none.
    static TaskbarProgress *create(quintptr window);
    ~TaskbarProgress();

    void setState(State state);
    void setValue(quint64 completed, quint64 total);

    // The last state and value set on any taskbar interface, and whether one
    // is currently held (recorded on every platform).
    struct Record
    {
        bool held = false;
        State state = NoProgress;
        quint64 completed = 0;
        quint64 total = 0;
    };
    static Record lastRecord();

private:
    explicit TaskbarProgress(quintptr window);
    quintptr m_window;
    void *m_interface = nullptr;
};
