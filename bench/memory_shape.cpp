// A process whose memory takes a shape of known truth, for bench/verdict_shapes
// to record and judge:
//   memory_shape leak MB_A_MINUTE SECONDS
//   memory_shape noisy-leak MB_A_MINUTE NOISE_MB SECONDS   (±NOISE_MB, new each second)
//   memory_shape step MB AT_SECONDS SECONDS
//   memory_shape fill MB FILL_SECONDS SECONDS              (a cache, then flat)
//   memory_shape sawtooth MB PERIOD_SECONDS SECONDS        (rises over a period, then freed)
//   memory_shape map FILE READ_SECONDS SECONDS             (a file read through a mapping)
// Each holds a base of BASE_MEGABYTES of its own and sets its memory ten
// times a second to what the time since it started asks for, so the shape
// holds however late the system wakes it. Memory is an anonymous mapping
// whose pages are written to be taken and given back to be freed; the file
// is mapped and read, its pages clean and the system's to drop.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

namespace {

const double BASE_MEGABYTES = 16;
const double BYTES_A_MEGABYTE = 1024.0 * 1024.0;
const std::chrono::milliseconds STEP(100);

struct shape {
    std::string kind;
    double megabytes = 0;
    double seconds_parameter = 0;
    double noise_megabytes = 0;
    double seconds = 0;
    const char* file = nullptr;
};

// The private megabytes above the base that the shape asks for at `t`.
double wanted_megabytes(const shape& s, double t, double noise) {
    if (s.kind == "leak" || s.kind == "noisy-leak")
        return s.megabytes * t / 60 + noise;
    if (s.kind == "step")
        return t >= s.seconds_parameter ? s.megabytes : 0;
    if (s.kind == "fill")
        return s.megabytes * std::min(1.0, t / s.seconds_parameter);
    if (s.kind == "sawtooth")
        return s.megabytes * std::fmod(t, s.seconds_parameter) / s.seconds_parameter;
    return 0;
}

bool read_shape(int argc, char** argv, shape& s) {
    if (argc < 4)
        return false;
    s.kind = argv[1];
    if (s.kind == "leak" && argc == 4) {
        s.megabytes = std::atof(argv[2]);
        s.seconds = std::atof(argv[3]);
        return true;
    }
    if (argc != 5)
        return false;
    s.seconds = std::atof(argv[4]);
    if (s.kind == "map") {
        s.file = argv[2];
        s.seconds_parameter = std::atof(argv[3]);
        return true;
    }
    s.megabytes = std::atof(argv[2]);
    if (s.kind == "noisy-leak")
        s.noise_megabytes = std::atof(argv[3]);
    else
        s.seconds_parameter = std::atof(argv[3]);
    return s.kind == "noisy-leak" || s.kind == "step" || s.kind == "fill" || s.kind == "sawtooth";
}

// Room for the base, the most the shape asks for and its noise.
size_t room_of(const shape& s) {
    const double most = s.kind == "leak" || s.kind == "noisy-leak" ? s.megabytes * s.seconds / 60 : s.megabytes;
    return static_cast<size_t>((BASE_MEGABYTES + most + 2 * s.noise_megabytes + 1) * BYTES_A_MEGABYTE);
}

}  // namespace

int main(int argc, char** argv) {
    shape s;
    if (!read_shape(argc, argv, s)) {
        std::fputs("usage: memory_shape leak|noisy-leak|step|fill|sawtooth|map ... SECONDS\n", stderr);
        return 2;
    }
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t room = room_of(s);
    char* memory = static_cast<char*>(
        mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
    if (memory == MAP_FAILED)
        return 1;
    // A huge page would take two megabytes at a touch and give none back.
    (void)madvise(memory, room, MADV_NOHUGEPAGE);
    const char* mapped = nullptr;
    size_t mapped_size = 0;
    if (s.file) {
        const int file = open(s.file, O_RDONLY);
        struct stat status {};
        if (file < 0 || fstat(file, &status) != 0)
            return 1;
        mapped_size = static_cast<size_t>(status.st_size);
        mapped = static_cast<const char*>(mmap(nullptr, mapped_size, PROT_READ, MAP_PRIVATE, file, 0));
        if (mapped == MAP_FAILED)
            return 1;
    }
    std::mt19937 random(static_cast<unsigned>(getpid()));
    std::uniform_real_distribution<double> noise_of(-s.noise_megabytes, s.noise_megabytes);
    double noise = 0;
    long noise_second = -1;
    size_t held = 0;
    size_t read = 0;
    volatile char sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (t > s.seconds)
            return 0;
        if (static_cast<long>(t) != noise_second) {
            noise_second = static_cast<long>(t);
            noise = s.noise_megabytes > 0 ? noise_of(random) : 0;
        }
        const double megabytes = BASE_MEGABYTES + std::max(0.0, wanted_megabytes(s, t, noise));
        const size_t wanted = std::min(room, static_cast<size_t>(megabytes * BYTES_A_MEGABYTE) / page * page);
        for (; held < wanted; held += page)
            memory[held] = 1;
        if (held > wanted) {
            (void)madvise(memory + wanted, held - wanted, MADV_DONTNEED);
            held = wanted;
        }
        const size_t to_read =
            s.file ? std::min(mapped_size,
                              static_cast<size_t>(double(mapped_size) * std::min(1.0, t / s.seconds_parameter)))
                   : 0;
        for (; read < to_read; read += page)
            sum = static_cast<char>(sum + mapped[read]);
        std::this_thread::sleep_for(STEP);
    }
}
