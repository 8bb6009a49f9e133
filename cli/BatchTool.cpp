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
#include "Deduplicate.h"
#include "DefaultDomains.h"
#include "FileIo.h"
#include "LineExplainer.h"
#include "MainstreamFilter.h"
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

int runCommand(const Arguments& o, std::ostream& out, std::ostream& err) {
    std::string error;
    // The common domains: what the filter looks up, and where suggestions
    // come from.
    std::vector<std::string_view> domainLines(defaults::CommonDomains.begin(),
                                              defaults::CommonDomains.end());
    ByteList loaded;
    if (o.domainsFile) {
        if (!LoadLines(*o.domainsFile, loaded, &error))
            return fileError(err, error);
        domainLines.clear();
        for (std::size_t i = 0; i < loaded.size(); ++i)
            domainLines.push_back(loaded[i]);
    }
    std::optional<DomainSuggester> suggester;
    if (o.explains())
        suggester.emplace(domainLines);

    FileReader input;
    if (!input.open(o.input, &error))
        return fileError(err, error);

    bool regular = false;
    const bool shared = platform::sameFile(o.meets, o.fails, &regular);
    if (shared && regular)
        return usageError(err, "MEETS and FAILS must be different files");
    SignalCleanup cleanup;
    AtomicFileWriter meetsFile, failsFile;
    if (!meetsFile.open(o.meets, &error))
        return fileError(err, error);
    cleanup.add(meetsFile);
    AtomicFileWriter& failsOut = shared ? meetsFile : failsFile;
    if (!shared && !failsFile.open(o.fails, &error))
        return fileError(err, error);
    cleanup.add(failsFile);
    AtomicFileWriter* outputs[2] = {&meetsFile, &failsOut};
    AtomicFileWriter reportFile;
    if (o.report) {
        if (!reportFile.open(*o.report, &error))
            return fileError(err, error);
        cleanup.add(reportFile);
    }
    // Every file opened, in the order they go in place: the report first,
    // so that a report that cannot be written leaves no output in place.
    std::vector<AtomicFileWriter*> opened;
    if (o.report)
        opened.push_back(&reportFile);
    opened.push_back(&meetsFile);
    if (!shared)
        opened.push_back(&failsFile);

    // From a pipe the encoding waits for the first bytes: the outputs are
    // in place before.
    DecodingReader decoded(input, o.encoding);
    if (!decoded.start(&error))
        return fileError(err, error);
    const ListEncoding encoding = decoded.encoding();
    // The rules and the lookup read characters as the list's bytes form them.
    const CodePage page = encoding.utf8() ? CodePage::Utf8 : CodePage::Cp936;
    const SuffixLists lists{o.two, o.three, o.four, page};
    std::optional<DomainList> domains;
    if (o.command == Arguments::Command::Filter)
        domains.emplace(domainLines, page);
    // Outputs are in the list's encoding; a list that came with a mark gets
    // one, so that spreadsheets read them right.
    // The report's mark is its own: see ReportPreamble.
    for (AtomicFileWriter* file : opened) {
        const bool report = o.report && file == &reportFile;
        if (!file->write(report ? ReportPreamble(encoding) : OutputPreamble(encoding), &error))
            return fileError(err, error);
    }
    if (o.report && !reportFile.write(kReportHeader, &error))
        return fileError(err, error);

    unsigned threads = o.threads;
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    // Small inputs are not worth a thread.
    if (input.sizeHint() != 0 && input.sizeHint() < 4 * kBatchBytes)
        threads = 1;

    std::optional<LineExplainer> explainer;
    if (o.explains())
        explainer.emplace(lists, domains ? &*domains : nullptr, *suggester, o.report.has_value(),
                          threads);
    Worker worker(lists, domains ? &*domains : nullptr, explainer ? &*explainer : nullptr, threads);
    std::uint64_t total = 0, counts[2] = {0, 0};
    std::array<std::uint64_t, kChangeCount + 1> tally{};
    ByteBuffer rows;  // a batch's report rows, numbered
    ByteList kept[2]; // with --unique, the entries, written once all are in
    bool writeFailed = false;
    bool textEnded = false; // a zero byte ended the text: later batches are not text
    // Called on the worker threads, one at a time, and read here only once
    // the pipeline is finished or gone.
    std::string writeError;
    auto emit = [&](Batch& b) {
        textEnded = b.textEnded;
        total += b.out.lines;
        for (int v = 0; v < 2 && !writeFailed; ++v) {
            counts[v] += b.out.count[v];
            if (o.unique) {
                std::string_view entries = b.out.list[v].view();
                while (!entries.empty()) {
                    const std::size_t lf = entries.find('\n');
                    kept[v].append(entries.substr(0, lf));
                    entries.remove_prefix(lf + 1);
                }
            } else if (!outputs[v]->write(b.out.list[v].view(), &writeError)) {
                writeFailed = true;
            }
        }
        for (std::size_t i = 0; i < tally.size(); ++i)
            tally[i] += b.explained.tally[i];
        if (o.report && !writeFailed) {
            // Rows are numbered here, where the batches come in input order.
            rows.clear();
            std::uint64_t line = total - b.out.lines;
            std::uint32_t start = 0;
            const char* fields = b.explained.rows.data();
            for (const std::uint32_t end : b.explained.rowEnds) {
                char* const row = rows.tail(20 + (end - start));
                char* to = std::to_chars(row, row + 20, ++line).ptr;
                std::memcpy(to, fields + start, end - start);
                rows.commit(static_cast<std::size_t>(to + (end - start) - row));
                start = end;
            }
            if (!reportFile.write(rows.view(), &writeError))
                writeFailed = true;
        }
        // After a failed write nothing more can reach the outputs.
        return !textEnded && !writeFailed;
    };
    // Every input, a file or not, is read into reused block buffers: where
    // a hypervisor keeps the page tables, first touches of a mapped file's
    // pages cost more than the copy.
    BlockReader reader(decoded);
    {
        BlockPipeline pipeline(
            threads, [&](Batch& b) { return reader.fill(b); },
            [&](Batch& b, unsigned thread) { worker.process(b, thread); }, emit);
        pipeline.run();
    }
    if (!reader.error().empty())
        return fileError(err, reader.error());
    if (writeFailed)
        return fileError(err, writeError);
    std::uint64_t repeated = 0;
    if (o.unique) {
        const EntryComparison comparison = o.command == Arguments::Command::Filter
                                               ? DomainIgnoringCaseIn(page)
                                               : EntryComparison::Bytes;
        for (int v = 0; v < 2; ++v) {
            repeated += RemoveDuplicates(kept[v], comparison);
            counts[v] = kept[v].size();
            for (std::size_t i = 0; i < kept[v].size(); ++i)
                if (!outputs[v]->writeLine(kept[v][i], &error))
                    return fileError(err, error);
        }
    }
    // All files' last bytes go to the disk together, then each is waited
    // for and put in place.
    for (AtomicFileWriter* file : opened)
        if (!file->startCommit(&error))
            return fileError(err, error);
    for (AtomicFileWriter* file : opened)
        if (!file->commit(&error))
            return fileError(err, error);
    cleanup.clear();
    if (const std::optional<std::uint64_t>& zero = reader.zeroOffset())
        err << "Line " << total + (reader.zeroStartsLine() ? 1 : 0)
            << " holds a zero byte at byte offset " << decoded.fileOffset(*zero)
            << "; the rest of the input was not read.\n";

    const bool toStdout = o.meets == "-" || o.fails == "-" || (o.report && *o.report == "-");
    std::ostream& summary = toStdout ? err : out;
    summary << "总数：" << total << " 符合：" << counts[0] << " 不符：" << counts[1];
    if (o.unique)
        summary << " 重复：" << repeated;
    summary << "\n";
    if (o.stats) {
        for (std::size_t i = 0; i < kChangeCount; ++i)
            if (tally[i] > 0)
                summary << kChangeCodes[i] << '\t' << tally[i] << "\n";
        if (tally[kChangeCount] > 0)
            summary << "suggestion\t" << tally[kChangeCount] << "\n";
    }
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
