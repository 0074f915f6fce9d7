// A fixture of the layers check: a benchmark that reaches the tests' fixtures
// by a relative path, outside the program's floors. The check must refuse it.
#include "../tests/storedqueue.h"
