#pragma once
// The queue run as one object: which job runs, in which phase of its encode,
// and what belongs to that run (the watch of its encoder runs, the facts of
// the job across its runs, the Dolby Vision RPU extraction). The window owns
// one; the queue-run slots record each phase as it starts and read it back,
// instead of guessing it from the argument lists or from the files on disk.
#include "queue/queuerun.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class FFLoader;
class Morvantix;
struct QueuedJob;

class JobRun : public QObject
{
    Q_OBJECT

public:
    // What the running job is doing. Starting: it has become the running
    // job and its first tool has not started yet (its source, the
    // installation and its old outputs are checked). VideoPass is its video
    // run: a single pass, the first of two passes, or the one run of a job
    // that copies its video stream. OutputCheck: its last run ended and
    // ffprobe checks the output; no tool of the job runs. Ended: no job is in
    // a run (before the first job, between two jobs and after the last). The
    // live preview's frames have no phase of their own: the video pass
    // writes them. From Starting until Ended the job is under way, in its
    // runs and in the moments between them.
    enum class Phase {
        Ended,
        Starting,
        VideoPass,
        SecondPass,
        MuxingPass,
        OutputCheck,
    };
    Q_ENUM(Phase)

    // What a job's encode consists of, read once from its argument lists
    // when its encode starts.
    struct Plan
    {
        bool copiesVideo = false;   // "Muxing": one ffmpeg run copies the video into the output
        bool twoPasses = false;     // the video run is a first pass into the null output
        bool muxingPass = false;    // the video goes to the temporary file, a muxing pass follows
        bool previewFrames = false; // the video run also writes the live preview's frames
        // The list of the video run (a two-pass job's first pass, from which
        // its second pass is made).
        QStringList videoArgs;
    };
    static Plan planOf(const QStringList &videoArgs, const QStringList &audioArgs);

    // What belongs to the running job across its runs; reset when its encode
    // starts.
    struct Facts
    {
        bool ownsOutput = false;          // a file at the output path was written by this job's run
        QString startFailure;             // the job failed before its tools started, already reported
        qint64 videoFrames = 0;           // frames the encoder reported for the video
        bool previewDropReported = false; // the user log said the preview frames are not written
    };

    // The RPU extraction of the HEVC page: the file being extracted, and its
    // size and modification time (ms since the epoch) before the run, -1 when
    // it did not exist, so that an older file is not taken for it.
    struct RpuExtraction
    {
        QString path;
        qint64 previousSize = -1;
        qint64 previousModified = -1;
    };

    // The window is the run's parent; the run finds its job in the window's
    // queue.
    JobRun(FFLoader *loader, Morvantix *window);

    // The running job (the last one to run once the queue has ended) is
    // the job of `row` when it becomes the running one, and stays that job,
    // by its id, whatever rows are removed or moved meanwhile: its phases,
    // its end, its verdict and its log lines are that job's and no other's.
    void setRow(int row);
    QString jobId() const { return m_jobId; }
    // Where the running job stands in the queue now: found from its id (at
    // the row it was last seen at, which tells apart jobs of the same id
    // that older builds saved), -1 when no job has run or it is gone.
    int row() const;
    // Where job `id` stands in `ids` now: at `seenAt` while that row still
    // holds it, else at its first row; -1 when it is not there (or `seenAt`
    // is below 0: no job was named).
    static int rowOf(const QStringList &ids, const QString &id, int seenAt);
    // The rows marked in `removed` (one entry per row) are about to be taken
    // out of the queue, the running job's not among them: the row it was
    // last seen at moves up by those above it.
    void followRemoval(const QList<bool> &removed);

    Phase phase() const { return m_phase; }
    // Whether a job is under way: in any phase from its start to its end.
    bool underWay() const { return m_phase != Phase::Ended; }
    // Whether job `row` is the one under way.
    bool runsRow(int row) const { return underWay() && row >= 0 && row == this->row(); }
    // Records that `phase` starts now; phaseChanged when it differs from the
    // phase before. Ended closes the job's run.
    void enter(Phase phase);
    // Whether the running job's preview frames are extracted (by the encoder
    // run that decodes its video).
    bool framesExtracted() const { return m_plan.previewFrames; }
    // The pass of a two-pass encode that runs: 1 or 2; 0 in every other phase.
    int passNumber() const;

    // The running job's encode starts: its plan, and its facts start anew.
    // The plan is the running job's until its run ends.
    void beginEncode(const Plan &plan);
    const Plan &plan() const { return m_plan; }
    Facts &facts() { return m_facts; }

    // Starts a run of the running job's encode in `phase`: the phase is
    // recorded, the worker starts ffmpeg (fed by vspipe when `vspipeArgs` is
    // not empty) and the watch takes the run's processes. When the plan has
    // preview frames, the video pass writes them as a second output of its
    // ffmpeg (and a second pass only when none were written), so that the
    // source is decoded once, and that ffmpeg keeps the memory it frees (the
    // two outputs share its frames); `ffmpegArgs` itself stays as stored.
    // Returns the arguments ffmpeg was started with, for the process log.
    QStringList startEncoderRun(Phase phase, const QStringList &ffmpegArgs,
                                const QStringList &vspipeArgs);
    EncoderRunWatch &watch() { return m_watch; }

    RpuExtraction rpu;

signals:
    void phaseChanged(JobRun::Phase phase);

private:
    FFLoader *m_loader;
    const Morvantix *m_window;
    QString m_jobId;
    mutable int m_row = -1;
    EncoderRunWatch m_watch{nullptr};
    Phase m_phase = Phase::Ended;
    Plan m_plan;
    Facts m_facts;
};

namespace queuerun {

// The running job's record (JobRun's job, by its id, at its row now); empty
// entries but its id once it is no longer in the queue.
QueuedJob runningJob(const Morvantix &window);

// Whether a job's status tells its outcome ("Finished", "Failed",
// "Canceled"): a job under way with such a status is only ending (a box of
// its end may be open).
bool outcomeTold(const QString &status);

// Whether a job's status lets the queue run it ("Waiting", not "Failed").
bool waitsToRun(const QString &status);

} // namespace queuerun
