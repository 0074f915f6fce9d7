// A fixture of the layers check: an engine file that reaches a higher floor
// by a relative path. The check must refuse it.
#include "../queue/jobmodel.h"
