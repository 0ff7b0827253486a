// Another program's hold on a file. Kept apart from the tests, which see the
// system through the program's stand-in declarations.
#pragma once

// Null when the file cannot be opened. Each hold is let go with let_go.

// As a spreadsheet keeps the log it opened: no other handle may read, write,
// move or delete it meanwhile.
void* hold_without_sharing(const char* path);
// As Windows holds the file of a running program: others may read it and move
// it, but not write it.
void* hold_as_running_program(const char* path);
// As a virus scanner or a backup holds a file: others may read and write it,
// but not move or delete it.
void* hold_in_place(const char* path);
// As a reader that locks what it reads: others may read, write and move the
// file, but the bytes in it when it was opened are locked for this handle
// alone, and so is the one byte far past the end on which the writers once
// took turns.
void* hold_reading_with_locks(const char* path);
void let_go(void* held);
