// The log's two headers, byte for byte, as the readers of a log rely on them.
// Written out here rather than taken from the writer, so that a change to
// what the writer puts at the top of a log fails the tests.
#pragma once

inline const char TABLE_HEADER_BYTES[] =
    "KELDA 1.0  - Log File\r\n"
    "time                 process name              process id  memory size (kb)\r\n"
    "-------------------  ------------------------  ----------  ----------------\r\n";
inline const char TAB_HEADER_BYTES[] = "KELDA 1.0  log File\r\n"
                                       "time\tprocess name\tprocess id\tmemory size (KB)\r\n";
