// A bounded crowd of sleeping children, so a benchmark can measure at a
// larger process table; all are killed and reaped when it goes.
#pragma once

#include <sys/types.h>

#include <vector>

class sleeping_children {
public:
    explicit sleeping_children(int count);
    ~sleeping_children();
    sleeping_children(const sleeping_children&) = delete;
    sleeping_children& operator=(const sleeping_children&) = delete;

    int size() const { return static_cast<int>(pids_.size()); }

private:
    std::vector<pid_t> pids_;
};
