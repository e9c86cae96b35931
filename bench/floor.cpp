// The floor of the benchmark: only the file work a processing pass cannot
// avoid, done with plain system calls, so that vask's time can be set
// against it. bench/run.py compiles it with g++ -O2 -std=c++20.
//
//   floor pass INBOUND OUTDIR PLAN
//       Reads and deletes every regular file in INBOUND, then creates OUTDIR
//       if needed and writes in it one new file per line of PLAN, each of the
//       size (in bytes) that line gives. A line "zip" hands the files written
//       since the last such line to the stand-in below as one bundle, run as
//       a program of its own as vask runs ZIPCMD, and waits for it.
//   floor zip-stub BUNDLE FILE...
//       A stand-in for the zip program (ZIPCMD): writes the sizes of the
//       FILEs into BUNDLE, one decimal per line, and deletes the FILEs, as
//       "zip -m" would. The sizes let run.py make the plan of a pass.
//   floor measure RESULT PROGRAM ARG...
//       Runs PROGRAM (standard streams inherited) and writes to RESULT one
//       line: its wall seconds, its exit code (128 + signal when killed),
//       its peak RSS in KiB (ru_maxrss from wait4) and its CPU seconds (user
//       and system, with those of its children). A child of a small
//       launcher is needed for that: ru_maxrss also counts the image the
//       child was forked from, and a Python runner's image is larger than a
//       small vask run.
//
// Exit status 0 on success, 1 with a message on standard error otherwise.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool fail(const std::string& what, const std::string& name) {
    std::fprintf(stderr, "floor: %s %s: %s\n", what.c_str(), name.c_str(), std::strerror(errno));
    return false;
}

bool read_and_delete(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) return fail("can't open", name);
    static char buffer[1 << 16];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
    }
    ::close(fd);
    if (got < 0) return fail("can't read", name);
    if (::unlink(name.c_str()) != 0) return fail("can't delete", name);
    return true;
}

bool write_new(const std::string& name, const std::string& data) {
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return fail("can't create", name);
    bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    if (::close(fd) != 0) ok = false;
    return ok || fail("can't write", name);
}

bool empty_inbound(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return fail("can't open directory", dir);
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(d))
        if (entry->d_type == DT_REG) names.push_back(dir + "/" + entry->d_name);
    ::closedir(d);
    for (const std::string& name : names)
        if (!read_and_delete(name)) return false;
    return true;
}

const long zip_mark = -1;

bool read_plan(const char* name, std::vector<long>& sizes) {
    FILE* f = std::fopen(name, "r");
    if (!f) return fail("can't open", name);
    char word[32];
    bool good = true;
    while (good && std::fscanf(f, "%31s", word) == 1) {
        char* end = nullptr;
        long size = std::strtol(word, &end, 10);
        if (std::strcmp(word, "zip") == 0)
            sizes.push_back(zip_mark);
        else if (*end == '\0' && size >= 0)
            sizes.push_back(size);
        else
            good = false;
    }
    std::fclose(f);
    if (!good) std::fprintf(stderr, "floor: bad line in plan %s\n", name);
    return good;
}

// Runs this program's zip stand-in on the files, as vask runs ZIPCMD.
bool run_stub(const std::string& bundle, const std::vector<std::string>& files) {
    std::vector<char*> argv = {const_cast<char*>("/proc/self/exe"), const_cast<char*>("zip-stub"),
                               const_cast<char*>(bundle.c_str())};
    for (const std::string& f : files) argv.push_back(const_cast<char*>(f.c_str()));
    argv.push_back(nullptr);
    pid_t child = ::fork();
    if (child < 0) return fail("can't start", "zip-stub");
    if (child == 0) {
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return fail("can't wait for", "zip-stub");
    return (WIFEXITED(status) && WEXITSTATUS(status) == 0) || fail("stand-in failed for", bundle);
}

bool write_outputs(const std::string& dir, const std::vector<long>& sizes) {
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return fail("can't make", dir);
    std::vector<std::string> written;
    for (size_t n = 0; n < sizes.size(); ++n) {
        char name[32];
        if (sizes[n] == zip_mark) {
            std::snprintf(name, sizeof name, "/z%07zu.zip", n);
            if (!run_stub(dir + name, written)) return false;
            written.clear();
            continue;
        }
        std::snprintf(name, sizeof name, "/f%07zu.out", n);
        if (!write_new(dir + name, std::string(sizes[n], 'x'))) return false;
        written.push_back(dir + name);
    }
    return true;
}

bool pass(const char* inbound, const char* outdir, const char* plan) {
    std::vector<long> sizes;
    return read_plan(plan, sizes) && empty_inbound(inbound) && write_outputs(outdir, sizes);
}

bool zip_stub(const char* bundle, char** files, int count) {
    std::string sizes;
    for (int n = 0; n < count; ++n) {
        struct stat st;
        if (::stat(files[n], &st) != 0) return fail("can't stat", files[n]);
        sizes += std::to_string(st.st_size) + "\n";
    }
    if (!write_new(bundle, sizes)) return false;
    for (int n = 0; n < count; ++n)
        if (::unlink(files[n]) != 0) return fail("can't delete", files[n]);
    return true;
}

double now_seconds() {
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

bool measure(const char* result, char** argv) {
    double start = now_seconds();
    pid_t child = ::fork();
    if (child < 0) return fail("can't start", argv[0]);
    if (child == 0) {
        ::execvp(argv[0], argv);
        std::fprintf(stderr, "floor: can't run %s: %s\n", argv[0], std::strerror(errno));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return fail("can't wait for", argv[0]);
    double seconds = now_seconds() - start;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                 usage.ru_stime.tv_usec / 1e6;
    std::string line = std::to_string(seconds) + " " + std::to_string(code) + " " +
                       std::to_string(usage.ru_maxrss) + " " + std::to_string(cpu) + "\n";
    ::unlink(result);
    return write_new(result, line);
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pass" && argc == 5) return pass(argv[2], argv[3], argv[4]) ? 0 : 1;
    if (mode == "zip-stub" && argc >= 3) return zip_stub(argv[2], argv + 3, argc - 3) ? 0 : 1;
    if (mode == "measure" && argc >= 4) return measure(argv[2], argv + 3) ? 0 : 1;
    std::fprintf(stderr,
                 "usage: floor pass INBOUND OUTDIR PLAN | floor zip-stub BUNDLE FILE... |"
                 " floor measure RESULT PROGRAM ARG...\n");
    return 1;
}
