// A fixture of the per-job list check: a file outside the job model that
// reads a list by row. The check must refuse it.
QString outputOf(const Morvantix &w, int row)
{
    return w.jobOutputs->value(row);
}
