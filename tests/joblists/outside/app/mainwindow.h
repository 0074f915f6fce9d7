// A fixture of the per-job list check: the window's header may declare a
// list (jobIds), but not use one.
class Morvantix
{
public:
    QStringList *jobIds = nullptr;
    int jobCount() const { return jobIds->size(); }
};
