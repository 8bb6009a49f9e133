#include "BatchTool.h"

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ByteBuffer.h"
#include "CorrectAndSeparate.h"
#include "DefaultDomains.h"
#include "Defaults.h"
#include "FileIo.h"
#include "MainstreamFilter.h"

namespace quorvel::cli {
namespace {

constexpr const char* kUsage =
    "usage: quorvel-cli correct [--two TEXT] [--three TEXT] [--four TEXT] [--threads N]\n"
    "                           INPUT MEETS FAILS\n"
    "       quorvel-cli filter [--domains FILE] [--threads N] INPUT MEETS FAILS\n"
    "\n"
    "  correct   repair every line and separate the addresses that meet the\n"
    "            conditions (MEETS) from those that do not (FAILS)\n"
    "  filter    separate the lines whose domain is on the domain list (MEETS)\n"
    "            from the others (FAILS)\n"
    "\n"
    "  --two, --three, --four TEXT   suffix lists, endings joined by '#'\n"
    "  --domains FILE                one domain per line (default: built-in list)\n"
    "  --threads N                   worker threads (default: all cores)\n"
    "  INPUT, MEETS, FAILS           files; '-' is standard input or output\n";

struct Options {
    enum class Command { Correct, Filter } command = Command::Correct;
    std::string two{defaults::TwoLetterSuffixes};
    std::string three{defaults::ThreeLetterSuffixes};
    std::string four{defaults::FourLetterSuffixes};
    std::optional<std::string> domainsFile;
    unsigned threads = 0;
    std::string input, meets, fails;
};

// A block of whole input lines and the output bytes of each list.
struct Batch {
    ByteBuffer block;
    // What the batch splits: the block's bytes, followed by kLineSlack
    // readable bytes.
    std::string_view text;
    LineOutputs out;
    bool textEnded = false; // a zero byte ended the text in this batch
    bool done = false;
    std::exception_ptr error;

    // Empty again, keeping the buffers' room for the next block.
    void reset() {
        block.clear();
        text = {};
        out.clear();
        textEnded = false;
        done = false;
        error = nullptr;
    }
};

// The per-line work of either command, shared by all threads.
class Worker {
public:
    /// threads: how many threads call process(), each with its own number.
    Worker(const Options& o, const DomainList* domains, unsigned threads)
        : m_options(o), m_domains(domains) {
        if (!m_domains)
            for (unsigned i = 0; i < std::max(1u, threads); ++i)
                m_correctors.push_back(std::make_unique<Corrector>(
                    SuffixLists{m_options.two, m_options.three, m_options.four}));
    }
    void process(Batch& batch, unsigned thread) const {
        // Entries are at most a byte longer than their lines. Rounded up, so
        // that blocks cut a few bytes apart ask for the same room: a reused
        // batch then never trades its buffer for a slightly larger one,
        // whose fresh pages would each cost a page fault.
        constexpr std::size_t kRoomStep = std::size_t{1} << 16;
        const std::size_t want = batch.text.size() + batch.text.size() / 8;
        batch.out.list[0].reserve((want + kRoomStep - 1) / kRoomStep * kRoomStep);
        if (m_domains)
            batch.textEnded = !FilterText(batch.text, *m_domains, batch.out);
        else // one corrector a thread, kept with its remembered answers
            batch.textEnded = !CorrectText(batch.text, *m_correctors[thread], batch.out);
    }

private:
    const Options& m_options;
    const DomainList* m_domains;
    std::vector<std::unique_ptr<Corrector>> m_correctors;
};

constexpr std::size_t kBatchBytes = 1 << 20;

// Cuts the input into blocks of whole lines, each read straight into its
// block, so that each splits on its own into exactly the lines of the whole
// input; only the unfinished line after a cut is carried into the next block.
class BlockReader {
public:
    explicit BlockReader(FileReader& input) : m_input(input) {}

    /// Fills batch with the next block; false once none is left, or the
    /// input could not be read (then error() says why).
    bool fill(Batch& batch) {
        if (m_ended)
            return false;
        ByteBuffer& block = batch.block;
        block.append(m_carry.view());
        m_carry.clear();
        std::size_t lastCut = 0; // end of the last complete line in the block
        for (;;) {
            const std::size_t before = block.size();
            // A line longer than a block makes the block grow until it ends.
            const std::size_t room = before < kBatchBytes ? kBatchBytes - before : before;
            char* to = block.tail(room);
            const std::int64_t n = m_input.read(to, room, &m_error);
            if (n < 0) {
                m_ended = true;
                return false;
            }
            std::size_t got = static_cast<std::size_t>(n);
            if (got == 0) {
                m_ended = true;
            } else if (const void* zero = std::memchr(to, '\0', got)) {
                // The first zero byte ends the text.
                got = static_cast<std::size_t>(static_cast<const char*>(zero) - to);
                m_ended = true;
            }
            block.commit(got);
            // Only the new bytes, and the one before them (a CR that may now
            // be followed), can hold a later cut: scanning them alone keeps a
            // line of any length linear.
            const std::size_t scanFrom = before == 0 ? 0 : before - 1;
            if (std::size_t c = CompleteLinesEnd(block.view().substr(scanFrom)))
                lastCut = scanFrom + c;
            const std::size_t cut = m_ended ? block.size() : lastCut;
            if (cut == 0 && m_ended)
                return false;
            if (cut == 0 || (!m_ended && block.size() < kBatchBytes))
                continue;
            m_carry.append(block.view().substr(cut));
            block.truncate(cut);
            batch.text = block.view();
            return true;
        }
    }

    [[nodiscard]] const std::string& error() const { return m_error; }

private:
    FileReader& m_input;
    ByteBuffer m_carry;
    bool m_ended = false;
    std::string m_error;
};

// Reads, works through and hands on the batches, in input order. Each
// worker reads the next block itself when none is waiting, so that the block
// is in its own core's cache when it splits it, and whichever worker
// completes the batches at the front emits them: on two cores a third busy
// thread, reading or writing, would wait its turn while the workers ran out
// of batches.
class Pipeline {
public:
    /// fill(Batch&) reads the next block into a batch, false once there is
    /// none; emit(Batch&) returns false once no later batch is wanted. Each
    /// is called by one thread at a time.
    using Fill = std::function<bool(Batch&)>;
    using Emit = std::function<bool(Batch&)>;

    Pipeline(const Worker& worker, unsigned threads, Fill fill, Emit emit)
        : m_worker(worker), m_fill(std::move(fill)), m_emit(std::move(emit)),
          m_maxInFlight(2 * threads + 1) {
        if (threads > 1)
            for (unsigned i = 0; i < threads; ++i)
                m_threads.emplace_back([this, i] { loop(i); });
    }
    ~Pipeline() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads)
            t.join();
    }

    /// Runs until the input ends or emit wants no more; rethrows an error of
    /// a worker, a read or an emit.
    void run() {
        if (m_threads.empty()) {
            Batch batch;
            while (m_fill(batch)) {
                m_worker.process(batch, 0);
                const bool more = m_emit(batch);
                batch.reset();
                if (!more)
                    break;
            }
            return;
        }
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] {
            return m_error || (m_queue.empty() && !m_filling && (m_fillEnded || m_ended));
        });
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    // Called with the mutex held.
    bool mayFill() const {
        return !m_filling && !m_fillEnded && !m_ended && !m_error && m_queue.size() < m_maxInFlight;
    }

    // An empty batch, reused when one is free: fresh buffers of a megabyte
    // each would cost page faults for every block. Called with the mutex held.
    std::unique_ptr<Batch> takeFree() {
        if (m_free.empty())
            return std::make_unique<Batch>();
        std::unique_ptr<Batch> batch = std::move(m_free.back());
        m_free.pop_back();
        return batch;
    }

    void recycle(std::unique_ptr<Batch> batch) {
        batch->reset();
        std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(batch));
    }

    // Emits the finished batches at the front, unless another thread is at it:
    // that one looks at the front again after each batch, so none is missed.
    void emitReady() {
        std::unique_lock lock(m_mutex);
        if (m_emitting)
            return;
        m_emitting = true;
        while (!m_queue.empty() && m_queue.front()->done && !m_error) {
            std::unique_ptr<Batch> front = std::move(m_queue.front());
            m_queue.pop_front();
            --m_taken;
            if (front->error) {
                m_error = front->error;
                break;
            }
            const bool wanted = !m_ended;
            lock.unlock();
            bool more = false;
            std::exception_ptr failure;
            if (wanted) {
                try {
                    more = m_emit(*front);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            recycle(std::move(front));
            lock.lock();
            if (failure)
                m_error = failure;
            if (!more)
                m_ended = true;
        }
        m_emitting = false;
        // Room for another block, or the end.
        m_wake.notify_one();
        m_room.notify_one();
    }

    void loop(unsigned thread) {
        for (;;) {
            Batch* batch = nullptr;
            bool wanted = true;
            std::unique_ptr<Batch> fresh;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || m_taken < m_queue.size() || mayFill(); });
                if (m_stop)
                    return;
                if (m_taken < m_queue.size()) {
                    batch = m_queue[m_taken++].get();
                    wanted = !m_ended && !m_error;
                } else {
                    m_filling = true;
                    fresh = takeFree();
                }
            }
            if (fresh) {
                bool filled = false;
                std::exception_ptr failure;
                try {
                    filled = m_fill(*fresh);
                } catch (...) {
                    failure = std::current_exception();
                }
                {
                    std::lock_guard lock(m_mutex);
                    m_filling = false;
                    if (failure && !m_error)
                        m_error = failure;
                    if (filled && !failure) {
                        // Every batch before it was taken: this one is next.
                        m_queue.push_back(std::move(fresh));
                        batch = m_queue.back().get();
                        ++m_taken;
                        wanted = !m_ended && !m_error;
                    } else {
                        m_fillEnded = true;
                        m_free.push_back(std::move(fresh));
                    }
                }
                // Another worker may read the next block, or the run be over.
                m_wake.notify_one();
                m_room.notify_one();
                if (!batch)
                    continue;
            }
            if (wanted) {
                try {
                    m_worker.process(*batch, thread);
                } catch (...) {
                    batch->error = std::current_exception();
                }
            }
            {
                std::lock_guard lock(m_mutex);
                batch->done = true;
            }
            emitReady();
        }
    }

    const Worker& m_worker;
    const Fill m_fill;
    const Emit m_emit;
    const std::size_t m_maxInFlight;
    std::vector<std::thread> m_threads;
    std::deque<std::unique_ptr<Batch>> m_queue;
    std::vector<std::unique_ptr<Batch>> m_free;
    std::size_t m_taken = 0; // batches at the front already given to a thread
    std::mutex m_mutex;
    std::condition_variable m_wake, m_room;
    bool m_stop = false;
    bool m_filling = false;   // a worker is reading the next block
    bool m_fillEnded = false; // no block is left to read
    bool m_emitting = false;  // a worker is emitting the front batches
    bool m_ended = false;     // emit wants no more batches
    std::exception_ptr m_error;
};

// Temporary files to remove should the run be stopped by a signal. A signal
// handler may use only what is async-signal-safe: plain arrays and unlink().
char g_temps[2][4096];
volatile std::sig_atomic_t g_tempCount = 0;

extern "C" void removeTempsAndStop(int sig) {
    for (int i = 0; i < g_tempCount; ++i)
        ::unlink(g_temps[i]);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Registers the outputs' temporary files for the signal handler while a run
// writes them.
class InterruptCleanup {
public:
    InterruptCleanup() {
        // A signal that was ignored when we started (nohup, a background
        // job) stays ignored.
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction old {};
            if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
                ::signal(sig, removeTempsAndStop);
        }
    }
    ~InterruptCleanup() { g_tempCount = 0; }
    void add(const AtomicFileWriter& writer) {
        const std::string& temp = writer.tempPath();
        if (temp.empty() || temp.size() >= sizeof g_temps[0] || g_tempCount >= 2)
            return;
        std::memcpy(g_temps[g_tempCount], temp.c_str(), temp.size() + 1);
        g_tempCount = g_tempCount + 1;
    }
    void clear() { g_tempCount = 0; }
};

bool sameFile(const std::string& a, const std::string& b, bool* regular) {
    *regular = false;
    if (a == "-" || b == "-")
        return a == b;
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) {
        *regular = true; // a file still to be created
        return a == b;
    }
    *regular = S_ISREG(sa.st_mode);
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int usageError(std::ostream& err, const std::string& why) {
    err << "quorvel-cli: " << why << "\n" << kUsage;
    return 2;
}

int fileError(std::ostream& err, const std::string& message) {
    err << WithFullStop(message) << "\n";
    return 1;
}

// Parses argv; returns 0 to go on, or the exit code to leave with.
int parse(int argc, char** argv, Options& o, std::ostream& out, std::ostream& err,
          bool* helpShown) {
    *helpShown = false;
    std::vector<std::string> positional;
    if (argc < 2)
        return usageError(err, "no command given");
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        out << kUsage;
        *helpShown = true;
        return 0;
    }
    if (command == "correct")
        o.command = Options::Command::Correct;
    else if (command == "filter")
        o.command = Options::Command::Filter;
    else
        return usageError(err, "unknown command '" + command + "'");

    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help") {
            out << kUsage;
            *helpShown = true;
            return 0;
        }
        std::string name = arg, value;
        bool hasValue = false;
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        const bool correctOption = name == "--two" || name == "--three" || name == "--four";
        const bool filterOption = name == "--domains";
        if (!correctOption && !filterOption && name != "--threads")
            return usageError(err, "unknown option '" + name + "'");
        if ((correctOption && o.command != Options::Command::Correct) ||
            (filterOption && o.command != Options::Command::Filter))
            return usageError(err, "option '" + name + "' does not go with '" + command + "'");
        if (!hasValue) {
            if (i + 1 >= argc)
                return usageError(err, "option '" + name + "' needs a value");
            value = argv[++i];
        }
        if (name == "--two")
            o.two = value;
        else if (name == "--three")
            o.three = value;
        else if (name == "--four")
            o.four = value;
        else if (name == "--domains")
            o.domainsFile = value;
        else {
            char* end = nullptr;
            unsigned long n = std::strtoul(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 1 || n > 256)
                return usageError(err, "--threads takes a whole number from 1 to 256");
            o.threads = static_cast<unsigned>(n);
        }
    }
    if (positional.size() != 3)
        return usageError(err, "expected INPUT, MEETS and FAILS");
    if (o.domainsFile && *o.domainsFile == "-" && positional[0] == "-")
        return usageError(err, "standard input cannot be both INPUT and the domain list");
    o.input = positional[0];
    o.meets = positional[1];
    o.fails = positional[2];
    return 0;
}

int runCommand(const Options& o, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<DomainList> domains;
    if (o.command == Options::Command::Filter) {
        if (o.domainsFile) {
            ByteList lines;
            if (!LoadLines(*o.domainsFile, lines, &error))
                return fileError(err, error);
            std::vector<std::string_view> views;
            views.reserve(lines.size());
            for (std::size_t i = 0; i < lines.size(); ++i)
                views.push_back(lines[i]);
            domains.emplace(views);
        } else {
            domains.emplace(defaults::CommonDomains);
        }
    }

    FileReader input;
    if (!input.open(o.input, &error))
        return fileError(err, error);

    bool regular = false;
    const bool shared = sameFile(o.meets, o.fails, &regular);
    if (shared && regular)
        return usageError(err, "MEETS and FAILS must be different files");
    InterruptCleanup cleanup;
    AtomicFileWriter meetsFile, failsFile;
    if (!meetsFile.open(o.meets, &error))
        return fileError(err, error);
    cleanup.add(meetsFile);
    AtomicFileWriter& failsOut = shared ? meetsFile : failsFile;
    if (!shared && !failsFile.open(o.fails, &error))
        return fileError(err, error);
    cleanup.add(failsFile);
    AtomicFileWriter* outputs[2] = {&meetsFile, &failsOut};

    unsigned threads = o.threads;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    // Small inputs are not worth a thread.
    if (input.sizeHint() != 0 && input.sizeHint() < 4 * kBatchBytes)
        threads = 1;

    Worker worker(o, domains ? &*domains : nullptr, threads);
    std::uint64_t total = 0, counts[2] = {0, 0};
    bool writeFailed = false;
    bool textEnded = false; // a zero byte ended the text: later batches are not text
    // Called on the worker threads, one at a time, and read here only once
    // the pipeline is finished or gone.
    std::string writeError;
    auto emit = [&](Batch& b) {
        textEnded = b.textEnded;
        total += b.out.lines;
        for (int v = 0; v < 2 && !writeFailed; ++v) {
            if (!outputs[v]->write(b.out.list[v].view(), &writeError))
                writeFailed = true;
            counts[v] += b.out.count[v];
        }
        // After a failed write nothing more can reach the outputs.
        return !textEnded && !writeFailed;
    };
    // Every input, a file or not, is read into reused block buffers: where
    // a hypervisor keeps the page tables, first touches of a mapped file's
    // pages cost more than the copy.
    BlockReader reader(input);
    {
        Pipeline pipeline(
            worker, threads, [&](Batch& b) { return reader.fill(b); }, emit);
        pipeline.run();
    }
    if (!reader.error().empty())
        return fileError(err, reader.error());
    if (writeFailed)
        return fileError(err, writeError);
    // Both outputs' last bytes go to the disk together, then each is waited for.
    if (!meetsFile.startCommit(&error) || (!shared && !failsFile.startCommit(&error)))
        return fileError(err, error);
    if (!meetsFile.commit(&error))
        return fileError(err, error);
    if (!shared && !failsFile.commit(&error))
        return fileError(err, error);
    cleanup.clear();

    const bool toStdout = o.meets == "-" || o.fails == "-";
    std::ostream& summary = toStdout ? err : out;
    summary << "总数：" << total << " 符合：" << counts[0] << " 不符：" << counts[1] << "\n";
    return 0;
}

} // namespace

int Run(int argc, char** argv, std::ostream& out, std::ostream& err) {
    // A reader that goes away (quorvel-cli ... - | head) is a write error like
    // any other, reported and cleaned up, not a silent death.
    ::signal(SIGPIPE, SIG_IGN);
    try {
        Options options;
        bool helpShown = false;
        if (int rc = parse(argc, argv, options, out, err, &helpShown); rc != 0 || helpShown)
            return rc;
        return runCommand(options, out, err);
    } catch (const std::bad_alloc&) {
        err << "Out of memory.\n";
        return 1;
    } catch (const std::exception& e) {
        err << WithFullStop(e.what()) << "\n";
        return 1;
    }
}

} // namespace quorvel::cli
