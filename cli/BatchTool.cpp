#include "BatchTool.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Arguments.h"
#include "BlockPipeline.h"
#include "BlockReader.h"
#include "CheckDomains.h"
#include "Command.h"
#include "DecodingReader.h"
#include "Deduplicate.h"
#include "DefaultDomains.h"
#include "FileIo.h"
#include "Report.h"
#include "Text.h"
#include "Worker.h"
#include "platform/NativeFile.h"
#include "platform/SignalCleanup.h"

namespace quorvel::cli {
namespace {

int fileError(std::ostream& err, const std::string& message) {
    err << WithFullStop(message) << "\n";
    return 1;
}

// The common domains: what the filter looks up, and where suggestions come
// from. A --domains file is read as a list is, its mark and UTF-16 too.
bool loadDomains(const Arguments& o, std::vector<std::string>& domains, std::string* error) {
    if (!o.domainsFile) {
        domains.assign(defaults::CommonDomains.begin(), defaults::CommonDomains.end());
        return true;
    }
    ByteList loaded;
    ListEncoding encoding;
    if (!LoadList(*o.domainsFile, loaded, &encoding, error))
        return false;
    domains.clear();
    domains.reserve(loaded.size());
    for (std::size_t i = 0; i < loaded.size(); ++i)
        domains.emplace_back(loaded[i]);
    return true;
}

// The files a run writes, each to a temporary file until the run has
// succeeded: opened in the order they go in place, the report first, so that
// a report that cannot be written leaves no output in place. Until commit()
// a signal or an early return removes them all.
class Outputs {
public:
    /// Opens MEETS, FAILS (the same file when both name one that is not a
    /// regular file, such as standard output) and the report. Returns the
    /// exit code when it fails.
    std::optional<int> open(const Arguments& o, std::ostream& err) {
        bool regular = false;
        m_shared = platform::sameFile(o.meets, o.fails, &regular);
        if (m_shared && regular)
            return usageError(err, "MEETS and FAILS must be different files");
        std::string error;
        if (!m_meets.open(o.meets, &error))
            return fileError(err, error);
        m_cleanup.add(m_meets);
        if (!m_shared && !m_fails.open(o.fails, &error))
            return fileError(err, error);
        m_cleanup.add(m_fails);
        if (o.report) {
            if (!m_report.open(*o.report, &error))
                return fileError(err, error);
            m_cleanup.add(m_report);
            m_inOrder.push_back(&m_report);
        }
        m_inOrder.push_back(&m_meets);
        if (!m_shared)
            m_inOrder.push_back(&m_fails);
        m_hasReport = o.report.has_value();
        return std::nullopt;
    }

    /// Outputs are in the list's encoding; a list that came with a mark gets
    /// one, so that spreadsheets read them right. The report starts with its
    /// header.
    bool writePreamble(const ListEncoding& encoding, std::string* error) {
        // The report's mark is its own: see ReportPreamble.
        for (AtomicFileWriter* file : m_inOrder) {
            const std::string_view preamble =
                file == &m_report ? ReportPreamble(encoding) : OutputPreamble(encoding);
            if (!preamble.empty() && !file->write(preamble, error))
                return false;
        }
        return !m_hasReport || m_report.write(kReportHeader, error);
    }

    [[nodiscard]] AtomicFileWriter& list(ResultView view) {
        return view == ResultView::Meets || m_shared ? m_meets : m_fails;
    }
    [[nodiscard]] AtomicFileWriter& report() { return m_report; }

    /// All files' last bytes go to the disk together, then each is waited
    /// for and put in place.
    bool commit(std::string* error) {
        for (AtomicFileWriter* file : m_inOrder)
            if (!file->startCommit(error))
                return false;
        for (AtomicFileWriter* file : m_inOrder)
            if (!file->commit(error))
                return false;
        m_cleanup.clear();
        return true;
    }

private:
    SignalCleanup m_cleanup;
    AtomicFileWriter m_meets, m_fails, m_report;
    std::vector<AtomicFileWriter*> m_inOrder;
    bool m_shared = false, m_hasReport = false;
};

// What comes of the batches, in input order: the counts and the tally, the
// entries (kept for --unique until all are in) and the report's rows,
// numbered here. Called on the worker threads, one at a time.
class Emitter {
public:
    Emitter(const Arguments& o, Outputs& outputs) : m_o(o), m_outputs(outputs) {}

    /// The lines taken so far.
    [[nodiscard]] std::uint64_t total() const { return m_total; }

    /// Takes a batch; false once nothing more is to come: a zero byte ended
    /// the text, or a write failed.
    bool operator()(Batch& b) {
        m_textEnded = b.textEnded;
        m_total += b.out.lines;
        for (ResultView v : kResultViews) {
            if (m_failed)
                break;
            m_counts[index(v)] += b.out.count(v);
            if (m_o.unique) {
                std::string_view entries = b.out.list(v).view();
                while (!entries.empty()) {
                    const std::size_t lf = entries.find('\n');
                    m_kept[index(v)].append(entries.substr(0, lf));
                    entries.remove_prefix(lf + 1);
                }
            } else if (!m_outputs.list(v).write(b.out.list(v).view(), &m_error)) {
                m_failed = true;
            }
        }
        for (std::size_t i = 0; i < m_tally.size(); ++i)
            m_tally[i] += b.explained.tally[i];
        if (m_o.report && !m_failed)
            writeRows(b);
        // After a failed write nothing more can reach the outputs.
        return !m_textEnded && !m_failed;
    }

    /// With --unique, the entries kept, without repeats, once all are in.
    bool finish(EntryComparison comparison, std::string* error) {
        if (m_failed) {
            *error = m_error;
            return false;
        }
        if (!m_o.unique)
            return true;
        for (ResultView v : kResultViews) {
            ByteList& kept = m_kept[index(v)];
            m_repeated += RemoveDuplicates(kept, comparison);
            m_counts[index(v)] = kept.size();
            for (std::size_t i = 0; i < kept.size(); ++i)
                if (!m_outputs.list(v).writeLine(kept[i], error))
                    return false;
        }
        return true;
    }

    /// The summary, and with --stats a line per code.
    void summarise(std::ostream& summary) const {
        summary << "总数：" << m_total << " 符合：" << m_counts[0] << " 不符：" << m_counts[1];
        if (m_o.unique)
            summary << " 重复：" << m_repeated;
        summary << "\n";
        if (m_o.stats) {
            for (std::size_t i = 0; i < kChangeCount; ++i)
                if (m_tally[i] > 0)
                    summary << kChangeCodes[i] << '\t' << m_tally[i] << "\n";
            if (m_tally[kChangeCount] > 0)
                summary << "suggestion\t" << m_tally[kChangeCount] << "\n";
        }
    }

private:
    static std::size_t index(ResultView v) { return static_cast<std::size_t>(v); }

    // Rows are numbered here, where the batches come in input order.
    void writeRows(const Batch& b) {
        m_rows.clear();
        std::uint64_t line = m_total - b.out.lines;
        std::uint64_t start = 0;
        const char* fields = b.explained.rows.data();
        for (const std::uint64_t marked : b.explained.rowEnds) {
            const std::uint64_t end = marked & ~kSameLine;
            if ((marked & kSameLine) == 0)
                ++line;
            char* const row = m_rows.tail(20 + (end - start));
            char* to = std::to_chars(row, row + 20, line).ptr;
            std::memcpy(to, fields + start, end - start);
            m_rows.commit(static_cast<std::size_t>(to + (end - start) - row));
            start = end;
        }
        if (!m_outputs.report().write(m_rows.view(), &m_error))
            m_failed = true;
    }

    const Arguments& m_o;
    Outputs& m_outputs;
    std::uint64_t m_total = 0, m_repeated = 0;
    std::array<std::uint64_t, 2> m_counts{};
    std::array<std::uint64_t, kChangeCount + 1> m_tally{};
    ByteBuffer m_rows;              // a batch's report rows, numbered
    std::array<ByteList, 2> m_kept; // with --unique, the entries
    bool m_failed = false;
    bool m_textEnded = false; // a zero byte ended the text: later batches are not text
    std::string m_error;      // read only once the pipeline is finished or gone
};

unsigned threadsFor(const Arguments& o, const FileReader& input) {
    unsigned threads = o.threads;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    // Small inputs are not worth a thread.
    if (input.sizeHint() != 0 && input.sizeHint() < 4 * kBatchBytes)
        threads = 1;
    return threads;
}

int runCommand(const Arguments& o, std::ostream& out, std::ostream& err) {
    std::string error;
    std::vector<std::string> domains;
    if (!loadDomains(o, domains, &error))
        return fileError(err, error);
    FileReader input;
    if (!input.open(o.input, &error))
        return fileError(err, error);
    Outputs outputs;
    if (const std::optional<int> rc = outputs.open(o, err))
        return *rc;

    // From a pipe the encoding waits for the first bytes: the outputs are
    // in place before.
    DecodingReader decoded(input, o.encoding);
    if (!decoded.start(&error))
        return fileError(err, error);
    const ListEncoding encoding = decoded.encoding();
    if (!outputs.writePreamble(encoding, &error))
        return fileError(err, error);
    // The rules and the lookup read characters as the list's bytes form them.
    const CodePage page = encoding.utf8() ? CodePage::Utf8 : CodePage::Cp936;
    std::variant<Correct, Filter> what = Filter{};
    if (o.command == Arguments::Command::Correct)
        what = Correct{o.two, o.three, o.four};
    const Command command(std::move(what), std::move(domains), page, o.options);

    const unsigned threads = threadsFor(o, input);
    const Worker worker(command, o.explains(), o.report.has_value(), threads);
    Emitter emit(o, outputs);
    // Every input, a file or not, is read into reused block buffers: where
    // a hypervisor keeps the page tables, first touches of a mapped file's
    // pages cost more than the copy.
    BlockReader reader(decoded);
    {
        BlockPipeline pipeline(
            threads, [&](Batch& b) { return reader.fill(b); },
            [&](Batch& b, unsigned thread) { worker.process(b, thread); },
            [&](Batch& b) { return emit(b); });
        pipeline.run();
    }
    if (!reader.error().empty())
        return fileError(err, reader.error());
    if (!emit.finish(command.comparison(), &error) || !outputs.commit(&error))
        return fileError(err, error);
    if (const std::optional<std::uint64_t>& zero = reader.zeroOffset())
        err << "Line " << emit.total() + (reader.zeroStartsLine() ? 1 : 0)
            << " holds a zero byte at byte offset " << decoded.fileOffset(*zero)
            << "; the rest of the input was not read.\n";

    const bool toStdout = o.meets == "-" || o.fails == "-" || (o.report && *o.report == "-");
    emit.summarise(toStdout ? err : out);
    return 0;
}

} // namespace

int Run(int argc, char** argv, std::ostream& out, std::ostream& err) {
    // A reader that goes away (quorvel-cli ... - | head) is a write error like
    // any other, reported and cleaned up, not a silent death.
    ReportBrokenPipes();
    try {
        if (argc >= 2 && std::string_view(argv[1]) == "check-domains")
            return RunCheckDomains(argc, argv, out, err);
        Arguments arguments;
        if (const std::optional<int> rc = parseArguments(argc, argv, arguments, out, err))
            return *rc;
        return runCommand(arguments, out, err);
    } catch (const std::bad_alloc&) {
        err << "Out of memory.\n";
        return 1;
    } catch (const std::exception& e) {
        err << WithFullStop(e.what()) << "\n";
        return 1;
    }
}

} // namespace quorvel::cli
