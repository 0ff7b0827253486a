// A process whose working set grows at a known rate, or stays flat, for the
// report's tests: it touches one page after another of a private mapping,
// as many as the time since it started asks for, so the rate holds however
// late the system wakes it.
//   grow_memory KB_PER_SECOND SECONDS
// With 0 it touches its first megabyte and then only sleeps.
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

static const long FIRST_KILOBYTES = 1024;
static const std::chrono::milliseconds STEP(10);

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: grow_memory KB_PER_SECOND SECONDS\n", stderr);
        return 2;
    }
    const double kilobytes_per_second = std::atof(argv[1]);
    const double seconds = std::atof(argv[2]);
    const long page_kilobytes = sysconf(_SC_PAGESIZE) / 1024;
    const long pages = static_cast<long>((FIRST_KILOBYTES + kilobytes_per_second * seconds) / page_kilobytes) + 1;
    // Mapped, not allocated, so that no allocator (nor a sanitizer's shadow
    // of it) adds pages of its own.
    char* memory = static_cast<char*>(
        mmap(nullptr, pages * page_kilobytes * 1024, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (memory == MAP_FAILED)
        return 1;
    // A huge page would bring in two megabytes at the first touch.
    (void)madvise(memory, pages * page_kilobytes * 1024, MADV_NOHUGEPAGE);
    const auto start = std::chrono::steady_clock::now();
    long touched = 0;
    for (;;) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > seconds)
            return 0;
        const long wanted = static_cast<long>((FIRST_KILOBYTES + kilobytes_per_second * elapsed) / page_kilobytes);
        for (; touched < wanted && touched < pages; ++touched)
            memory[touched * page_kilobytes * 1024] = 1;
        std::this_thread::sleep_for(STEP);
    }
}
