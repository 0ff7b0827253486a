// Files that readers pick up while they are being renewed: the metrics for
// the textfile collector of the node exporter or the Windows exporter, the
// picture in a browser.
#pragma once

#include <cstdio>
#include <string>

// Writes `text` to a temporary file beside `path` and moves it into place,
// so a reader sees the old contents or the new, never half a file. False
// (with errno set) when it could not.
bool replace_file(const std::string& path, const std::string& text);
// Makes a new file of a name of its own beside `path` (`path`, a tag and
// ".tmp"), never opening what is there already, and puts its name into
// `temporary`; null (with errno set) when the folder takes no new file.
std::FILE* create_temporary_beside(const std::string& path, std::string& temporary);

// Why a file of `path` could not be written, from the errno of the failure.
std::string write_problem(const std::string& path, int error);
// What is said of a link that another user planted in a world-writable
// folder on the way to a file, which the programs do not follow.
extern const char PLANTED_LINK_TEXT[];
