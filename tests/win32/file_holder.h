// Another program's hold on a file, as a spreadsheet keeps the log it opened:
// no other handle may write to it meanwhile. Kept apart from the tests, which
// see the system through the program's stand-in declarations.
#pragma once

// Null when the file cannot be opened.
void* hold_without_sharing(const char* path);
void let_go(void* held);
