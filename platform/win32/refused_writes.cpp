#include "platform/files.h"

// A write past a quota or into a closed pipe fails with an error on Windows;
// no signal comes with it.
void survive_refused_writes() {}
