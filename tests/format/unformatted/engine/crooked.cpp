// A fixture of the format check: a source laid out otherwise than
// .clang-format says. The check must refuse it.
int  twice( int x ) { return x*2; }
