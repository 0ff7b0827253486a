#include "proclog/log_file.h"

bool log_header_pending = true;
std::string log_text;

void write_log() {}
