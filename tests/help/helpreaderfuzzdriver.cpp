// A plain driver of the help reader's fuzz target, for builds without
// libFuzzer: runs every seed, then inputs made from the seeds by a fixed
// sequence of random changes (bits flipped, bytes and numbers of the file's
// fields set to edge values, blocks cut, copied and spliced, files cut
// short), until a number of inputs or a number of seconds is reached. The
// same flags and seeds give the same inputs. Takes libFuzzer's flags:
//   helpreader_fuzz [-runs=N] [-max_total_time=S] [-seed=N]
//                   [-artifact_prefix=P] SEED_FOLDER_OR_FILE...
// Writes an input that crashes or hangs the reader to P + "crash-input" and
// fails; prints how many inputs ran.

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
// Set by AddressSanitizer builds: called when a sanitizer ends the program.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

// A hung input: one that takes this long is reported like a crash. Generous,
// so that a loaded machine never trips it; a freeze is far longer.
constexpr unsigned HangSeconds = 20;

// The input being run, for the handlers that save it.
const std::string *g_current = nullptr;
char g_artifact[4096] = "crash-input";

void saveCurrent()
{
    if (!g_current)
        return;
    const int fd = ::open(g_artifact, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        std::size_t done = 0;
        while (done < g_current->size()) {
            const ssize_t wrote = ::write(fd, g_current->data() + done, g_current->size() - done);
            if (wrote <= 0)
                break;
            done += static_cast<std::size_t>(wrote);
        }
        ::close(fd);
    }
    static constexpr char note[] = "helpreader_fuzz: the input that failed is in ";
    (void)!::write(STDERR_FILENO, note, sizeof note - 1);
    (void)!::write(STDERR_FILENO, g_artifact, std::strlen(g_artifact));
    (void)!::write(STDERR_FILENO, "\n", 1);
}

extern "C" void onFatalSignal(int signal)
{
    saveCurrent();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// xorshift64*: small, fast and the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed ? seed : 0x9e3779b97f4a7c15ULL)
    {
    }
    std::uint64_t next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545f4914f6cdd1dULL;
    }
    /// A number in [0, bound); 0 when bound is 0.
    std::size_t below(std::size_t bound) { return bound ? next() % bound : 0; }

private:
    std::uint64_t m_state;
};

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Where to change \p input: half of the time within its first 8 KB, where
// a help file keeps its headers, directory and tables.
std::size_t placeIn(Random &random, const std::string &input)
{
    const std::size_t head = std::min<std::size_t>(input.size(), 8192);
    return random.below(2) ? random.below(head) : random.below(input.size());
}

void mutate(Random &random, std::string &input, const std::vector<std::string> &seeds)
{
    static constexpr std::array<std::uint64_t, 12> edges
        = { 0, 1, 2, 0x7f, 0x80, 0xff, 0x7fff, 0x8000, 0xffff, 0x7fffffff, 0x80000000, 0xffffffff };
    if (input.empty()) {
        input.assign(1 + random.below(64), '\0');
        return;
    }
    const std::size_t at = placeIn(random, input);
    switch (random.below(8)) {
    case 0: // one bit
        input[at] = static_cast<char>(input[at] ^ (1 << random.below(8)));
        break;
    case 1: // one byte, any value
        input[at] = static_cast<char>(random.below(256));
        break;
    case 2: // a field of 1, 2, 4 or 8 bytes set to an edge value, or its neighbour
    case 3: {
        const int width = 1 << random.below(4);
        std::uint64_t value = edges[random.below(edges.size())];
        if (random.below(4) == 0)
            value = input.size() + random.below(3) - 1;
        if (random.below(4) == 0)
            value = ~value;
        for (int i = 0; i < width && at + i < input.size(); ++i)
            input[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
        break;
    }
    case 4: // a block cut out
        input.erase(at, 1 + random.below(std::min<std::size_t>(input.size() - at, 4096)));
        break;
    case 5: { // a block of the input copied over another place of it
        const std::size_t from = random.below(input.size());
        const std::size_t length
            = 1 + random.below(std::min<std::size_t>(input.size() - from, 512));
        const std::string block = input.substr(from, length);
        input.replace(at, std::min(length, input.size() - at), block);
        break;
    }
    case 6: // cut short
        input.resize(at);
        break;
    default: { // a block of another seed at the same place
        const std::string &other = seeds[random.below(seeds.size())];
        if (at < other.size()) {
            const std::size_t length
                = 1 + random.below(std::min<std::size_t>(other.size() - at, 4096));
            input.replace(at, std::min(length, input.size() - at), other, at, length);
        }
        break;
    }
    }
}

bool flag(std::string_view argument, std::string_view name, std::string_view &value)
{
    if (!argument.starts_with(name))
        return false;
    value = argument.substr(name.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::uint64_t runs = 100000;
    std::uint64_t seconds = 20;
    std::uint64_t seed = 1;
    std::vector<std::string> seeds;
    std::vector<std::string> seedNames;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string_view value;
        if (flag(argument, "-runs=", value)) {
            runs = std::strtoull(value.data(), nullptr, 10);
        } else if (flag(argument, "-max_total_time=", value)) {
            seconds = std::strtoull(value.data(), nullptr, 10);
        } else if (flag(argument, "-seed=", value)) {
            seed = std::strtoull(value.data(), nullptr, 10);
        } else if (flag(argument, "-artifact_prefix=", value)) {
            std::snprintf(g_artifact, sizeof g_artifact, "%.*scrash-input",
                static_cast<int>(value.size()), value.data());
        } else if (argument.starts_with('-')) {
            std::fprintf(stderr, "helpreader_fuzz: unknown flag %s\n", argv[i]);
            return 2;
        } else if (std::filesystem::is_directory(argv[i])) {
            std::vector<std::filesystem::path> files;
            for (const auto &entry : std::filesystem::directory_iterator(argv[i])) {
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            for (const auto &file : files) {
                seeds.push_back(readFile(file));
                seedNames.push_back(file.filename().string());
            }
        } else {
            seeds.push_back(readFile(argv[i]));
            seedNames.push_back(argv[i]);
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "helpreader_fuzz: no seeds\n");
        return 77;
    }

    for (const int signal : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM })
        std::signal(signal, onFatalSignal);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(saveCurrent);

    const auto run = [](const std::string &input) {
        g_current = &input;
        ::alarm(HangSeconds);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.data()), input.size());
        ::alarm(0);
        g_current = nullptr;
    };
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t done = 0;
    for (const std::string &input : seeds) {
        run(input);
        ++done;
    }
    Random random(seed);
    std::string input;
    while (
        done < runs && std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
        input = seeds[done % seeds.size()];
        for (std::size_t changes = 1 + random.below(4); changes > 0; --changes)
            mutate(random, input, seeds);
        run(input);
        ++done;
    }
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    std::printf("helpreader_fuzz: %llu inputs from %zu seeds in %.1f s, no crash and no hang\n",
        static_cast<unsigned long long>(done), seeds.size(), elapsed.count());
    return 0;
}
