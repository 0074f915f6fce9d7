// A fixture of the per-job list check: the job model names the lists.
QString jobId(const Morvantix &w, int row)
{
    return w.jobIds->value(row);
}
