// A bounded crowd of sleeping children, so a benchmark can measure at a
// larger process table; all are killed and reaped when it goes, and the
// kernel kills them should the parent die first.
#pragma once

#include <sys/types.h>

#include <vector>

class sleeping_children {
public:
    // `program` is /bin/sleep or a copy of it under a name of the run's own.
    explicit sleeping_children(int count, const char* program = "/bin/sleep");
    ~sleeping_children();
    sleeping_children(const sleeping_children&) = delete;
    sleeping_children& operator=(const sleeping_children&) = delete;

    int size() const { return static_cast<int>(pids_.size()); }

private:
    std::vector<pid_t> pids_;
};
