/*
 * Drives the progress display of one window's taskbar button through ITaskbarList3 on Windows, and
 * mirrors each call in a single process-wide record on every platform. Instances come from
 * create(), which stores the COM pointer that the setters use without a check and the destructor
 * releases.
 */
#include "platform/taskbar.h"

#ifdef Q_OS_WIN
#include <shobjidl.h>
#include <windows.h>
#endif

namespace {
TaskbarProgress::Record &record()
{
    static TaskbarProgress::Record r;
    return r;
}
} // namespace

TaskbarProgress::TaskbarProgress(quintptr window)
    : m_window(window)
{
}

TaskbarProgress *TaskbarProgress::create(quintptr window)
{
#ifdef Q_OS_WIN
    ITaskbarList3 *list = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void **>(&list))))
        return nullptr;
    list->HrInit();
    auto *t = new TaskbarProgress(window);
    t->m_interface = list;
#else
    auto *t = new TaskbarProgress(window);
#endif
    // Reached on Windows only once the interface exists, so a failed create() leaves the previous
    // record as it was.
    record() = Record{};
    record().held = true;
    return t;
}

TaskbarProgress::~TaskbarProgress()
{
#ifdef Q_OS_WIN
    if (m_interface)
        static_cast<ITaskbarList3 *>(m_interface)->Release();
#endif
    // Only the flag is cleared: the last state and value stay readable afterwards.
    record().held = false;
}

void TaskbarProgress::setState(State state)
{
    record().state = state;
#ifdef Q_OS_WIN
    // Indexed by State, so the order must follow the enum: Error is 3 and picks TBPF_ERROR.
    static const TBPFLAG flags[] = {TBPF_NOPROGRESS, TBPF_INDETERMINATE, TBPF_NORMAL, TBPF_ERROR,
                                    TBPF_PAUSED};
    static_cast<ITaskbarList3 *>(m_interface)
        ->SetProgressState(reinterpret_cast<HWND>(m_window), flags[state]);
#endif
}

void TaskbarProgress::setValue(quint64 completed, quint64 total)
{
    record().completed = completed;
    record().total = total;
#ifdef Q_OS_WIN
    static_cast<ITaskbarList3 *>(m_interface)
        ->SetProgressValue(reinterpret_cast<HWND>(m_window), completed, total);
#else
    Q_UNUSED(m_window);
#endif
}

TaskbarProgress::Record TaskbarProgress::lastRecord()
{
    return record();
}
