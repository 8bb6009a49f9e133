#include "BatchTool.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Arguments.h"
#include "BlockPipeline.h"
#include "BlockReader.h"
#include "DefaultDomains.h"
#include "FileIo.h"
#include "MainstreamFilter.h"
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
    std::optional<DomainList> domains;
    if (o.command == Arguments::Command::Filter) {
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

    // From a pipe the encoding waits for the first bytes: the outputs are
    // in place before.
    DecodingReader decoded(input, o.encoding);
    if (!decoded.start(&error))
        return fileError(err, error);
    const ListEncoding encoding = decoded.encoding();
    // Outputs are in the list's encoding; a list that came with a mark gets
    // one, so that spreadsheets read them right.
    if (const std::string_view preamble = OutputPreamble(encoding); !preamble.empty())
        for (AtomicFileWriter* output : {&meetsFile, &failsFile})
            if ((output == &meetsFile || !shared) && !output->write(preamble, &error))
                return fileError(err, error);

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
    ReportBrokenPipes();
    try {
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
