// A console program that the Windows tests copy under a name of their own,
// start, and look for: it prints its process id, touches some memory so that
// its working set is plainly larger than that, and waits to be ended.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

static const size_t TOUCHED_BYTES = 16 * 1024 * 1024;
static const DWORD LONGEST_WAIT_MS = 10 * 60 * 1000;

int main() {
    std::vector<char> memory(TOUCHED_BYTES);
    std::memset(memory.data(), 1, memory.size());
    std::printf("%lu\n", static_cast<unsigned long>(GetCurrentProcessId()));
    std::fflush(stdout);
    // A test that dies without ending it leaves no program running for long.
    Sleep(LONGEST_WAIT_MS);
    return memory[0] == 1 ? 0 : 1;
}
