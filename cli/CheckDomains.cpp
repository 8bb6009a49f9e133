/*
 * Sorts a list's lines into two outputs by what DNS says of their domains, going through the list
 * twice. RunCheckDomains parses the command line and hands the options to check, whose first pass
 * fills a table of distinct domains while a resolver looks up those the cache cannot answer. The
 * resolver's callback writes statuses into that table and answers into the cache, so the second
 * pass, which only reads the table, has to wait until the resolver has run. The outputs go in
 * place once the second pass has succeeded, and the cache is saved after them.
 */
#include "CheckDomains.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Arguments.h"
#include "ByteList.h"
#include "Csv.h"
#include "DecodingReader.h"
#include "DnsCache.h"
#include "DomainTable.h"
#include "FileIo.h"
#include "Resolver.h"
#include "Text.h"
#include "platform/NativeFile.h"
#include "platform/SignalCleanup.h"

namespace quorvel::cli {
namespace {

using dns::DomainStatus;

struct CheckOptions {
    dns::ResolverOptions resolver;
    // When empty, the encoding is found from the input.
    std::optional<Encoding> encoding;
    // Without a cache path no answers are loaded or saved; without a report path no rows are
    // built.
    std::optional<std::string> cache, report;
    std::string input, alive, dead;
};

// The columns stand in the order in which the second pass appends a row's fields.
constexpr std::string_view kReportHeader = "line,address,domain,status\r\n";

// Lines read between two looks at the answers that came in meanwhile.
constexpr std::uint64_t kPollLines = 4096;

// The whole value must be a decimal number in range: "500ms" parses as 500 but stops at the m, so
// it is refused, as is a number too large for int. On failure the target keeps its default.
bool parseNumber(const std::string& value, int least, int most, int* to) {
    int n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size() || n < least ||
        n > most)
        return false;
    *to = n;
    return true;
}

// Returns an exit code when the run ends here and nothing when it goes on. A repeated --dns-server
// adds a server; for the other options the last value wins.
std::optional<int> parseCheckArguments(int argc, char** argv, CheckOptions& o, std::ostream& out,
                                       std::ostream& err) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    // Starts at 2, since argv[1] is the check-domains word itself.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only arguments that begin with two dashes count as options, so "-" and even "-x" are
        // taken as file names.
        if (optionsEnded || arg == "-" || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help") {
            // The shared parser is given a command line of just --help, so both commands show the
            // same usage text. The array is there because argv needs writable characters.
            char help[] = "--help";
            char* helpArgv[] = {argv[0], help};
            Arguments unused;
            return parseArguments(2, helpArgv, unused, out, err);
        }
        std::string name = arg, value;
        bool hasValue = false;
        // Splits at the first equals sign only: "--report=a=b.csv" gives the name --report and the
        // value "a=b.csv".
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // Checked before a value is fetched, so an unknown option is reported as such and not as
        // one that lacks a value.
        if (name != "--dns-server" && name != "--timeout" && name != "--tries" &&
            name != "--concurrency" && name != "--cache" && name != "--report" &&
            name != "--encoding")
            return usageError(err, "unknown option '" + name + "'");
        if (!hasValue) {
            if (i + 1 >= argc)
                return usageError(err, "option '" + name + "' needs a value");
            // The next argument is taken whatever it looks like, even if it starts with dashes.
            value = argv[++i];
        }
        if (name == "--dns-server") {
            const auto server = dns::ParseServerAddress(value);
            if (!server)
                return usageError(err, "--dns-server takes ADDR[:PORT], an IPv4 or IPv6 address "
                                       "('[ADDR]:PORT' for IPv6 with a port)");
            o.resolver.servers.push_back(*server);
        } else if (name == "--timeout") {
            if (!parseNumber(value, 1, 60000, &o.resolver.timeoutMs))
                return usageError(err, "--timeout takes milliseconds from 1 to 60000");
        } else if (name == "--tries") {
            if (!parseNumber(value, 1, 10, &o.resolver.tries))
                return usageError(err, "--tries takes a whole number from 1 to 10");
        } else if (name == "--concurrency") {
            if (!parseNumber(value, 1, 1000, &o.resolver.concurrency))
                return usageError(err, "--concurrency takes a whole number from 1 to 1000");
        } else if (name == "--cache") {
            o.cache = value;
        } else if (name == "--report") {
            o.report = value;
        } else if (!ParseEncodingName(value, &o.encoding)) {
            return usageError(err, "--encoding takes auto, gbk, utf-8, utf-16le or utf-16be");
        }
    }
    if (positional.size() != 3)
        return usageError(err, "expected INPUT, ALIVE and DEAD");
    // Rows and list lines would otherwise mix in one stream.
    if (o.report && *o.report == "-" && (positional[1] == "-" || positional[2] == "-"))
        return usageError(err, "the report can go to standard output only when ALIVE and DEAD "
                               "do not");
    if (o.cache && *o.cache == "-")
        return usageError(err, "the cache must be a file");
    o.input = positional[0];
    o.alive = positional[1];
    o.dead = positional[2];
    return std::nullopt;
}

int fileError(std::ostream& err, const std::string& message) {
    err << WithFullStop(message) << "\n";
    return 1;
}

// The kept answers, or none with a warning: a cache is only a help, and one
// that cannot be read must not stop the run.
dns::DnsCache loadCache(const std::string& path, std::int64_t now, std::ostream& err) {
    // A cache that does not exist yet is normal on a first run, so it brings no warning.
    if (platform::inspect(path).kind == platform::FileKind::Missing)
        return {};
    std::string error, text;
    FileReader file;
    bool read = file.open(path, &error);
    if (read) {
        std::string buffer(kReadChunk, '\0');
        for (;;) {
            const std::int64_t n = file.read(buffer.data(), buffer.size(), &error);
            if (n <= 0) {
                // Zero is the end of the file, a negative count a failed read; only the former
                // leaves the text fit to parse.
                read = n == 0;
                break;
            }
            text.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    std::string why;
    if (!read) {
        why = error;
    } else if (auto cache = dns::DnsCache::parse(text, now, &why)) {
        return std::move(*cache);
    }
    err << "quorvel-cli: warning: the domain cache " << path << " is ignored: " << WithFullStop(why)
        << "\n";
    return {};
}

// Puts the cache in place; a failure is a warning, since the outputs are.
void saveCache(const std::string& path, const dns::DnsCache& cache, std::int64_t now,
               std::ostream& err) {
    std::string error;
    AtomicFileWriter file;
    if (!file.open(path, &error) || !file.write(cache.format(now), &error) || !file.commit(&error))
        err << "quorvel-cli: warning: the domain cache was not saved: " << WithFullStop(error)
            << "\n";
}

int check(const CheckOptions& o, std::ostream& out, std::ostream& err) {
    std::string error;
    // One moment serves for parsing the cache and for each lookup in it, so an answer cannot
    // expire halfway through the list.
    const std::int64_t started = dns::NowSeconds();
    dns::DnsCache cache;
    if (o.cache)
        cache = loadCache(*o.cache, started, err);

    FileReader input;
    if (!input.open(o.input, &error))
        return fileError(err, error);
    // A regular file is read again for the outputs; anything else is held.
    const bool rereadable =
        o.input != "-" && platform::inspect(o.input).kind == platform::FileKind::Regular;

    bool regular = false;
    // Both names may lead to one target only when it is not a regular file, such as standard
    // output; then a single writer takes both lists and keeps their lines in input order.
    const bool shared = platform::sameFile(o.alive, o.dead, &regular);
    if (shared && regular)
        return usageError(err, "ALIVE and DEAD must be different files");
    SignalCleanup cleanup;
    AtomicFileWriter aliveFile, deadFile, reportFile;
    if (!aliveFile.open(o.alive, &error))
        return fileError(err, error);
    cleanup.add(aliveFile);
    AtomicFileWriter& deadOut = shared ? aliveFile : deadFile;
    if (!shared && !deadFile.open(o.dead, &error))
        return fileError(err, error);
    cleanup.add(deadFile);
    if (o.report && !reportFile.open(*o.report, &error))
        return fileError(err, error);
    // The report goes in place first, so that one that cannot be written
    // leaves no output in place.
    std::vector<AtomicFileWriter*> opened;
    if (o.report)
        opened.push_back(&reportFile);
    opened.push_back(&aliveFile);
    if (!shared)
        opened.push_back(&deadFile);

    DecodingReader decoded(input, o.encoding);
    if (!decoded.start(&error))
        return fileError(err, error);
    const ListEncoding encoding = decoded.encoding();
    dns::DomainTable table(encoding.utf8() ? CodePage::Utf8 : CodePage::Cp936);

    // An answer finds its entry by the id that was handed in with the domain. It is cached only
    // when it carries a ttl, which is turned into an absolute expiry time here.
    auto resolver = dns::Resolver::create(
        o.resolver,
        [&](std::uint32_t id, const dns::Answer& answer) {
            dns::DomainEntry& entry = table[id];
            entry.status = answer.status;
            if (answer.ttl)
                cache.put(entry.ascii, answer.status, dns::NowSeconds() + *answer.ttl);
        },
        &error);
    if (!resolver)
        return fileError(err, error);

    // First pass: the distinct domains, looked up while the list is read.
    ByteList held;
    std::uint64_t lines = 0;
    const auto firstPass = [&](std::string_view line) {
        bool isNew = false;
        const std::uint32_t id = table.add(line, &isNew);
        // A domain is looked up at its first line only; a thousand lines with the same domain cost
        // one query, or none if the cache holds it.
        if (isNew && table[id].needsLookup) {
            dns::DomainEntry& entry = table[id];
            if (const auto kept = cache.find(entry.ascii, started))
                entry.status = *kept;
            else
                resolver->add(id, entry.ascii);
        }
        if (!rereadable)
            held.append(line);
        if (++lines % kPollLines == 0)
            resolver->poll(0);
    };
    if (!ReadLines(decoded, firstPass, &error))
        return fileError(err, error);
    input.close();
    // Has to come before the second pass, which takes the statuses as final.
    resolver->run();
    resolver.reset();

    if (const std::string_view preamble = OutputPreamble(encoding); !preamble.empty())
        for (AtomicFileWriter* file : opened)
            if (!file->write(preamble, &error))
                return fileError(err, error);
    if (o.report && !reportFile.write(kReportHeader, &error))
        return fileError(err, error);

    // Second pass: each line to its output, in input order.
    std::uint64_t total = 0, counts[3] = {0, 0, 0}; // alive, dead, unknown
    std::string row;
    bool failed = false;
    // ReadLines cannot be stopped from here, so after a failed write the remaining lines are
    // skipped, which also keeps the first error message.
    const auto secondPass = [&](std::string_view line) {
        if (failed)
            return;
        ++total;
        const std::uint32_t id = table.find(line);
        // A line that was not there in the first pass (the file changed) is
        // kept, as a doubt.
        const DomainStatus status =
            id == dns::DomainTable::kNotFound ? DomainStatus::Unknown : table[id].status;
        const bool alive = dns::IsAlive(status);
        // The first two counts add up to the total. Unknown lines are counted again in the third,
        // so 10 lines may give 7, 3 and 2.
        ++counts[alive ? 0 : 1];
        if (status == DomainStatus::Unknown)
            ++counts[2];
        if (!(alive ? aliveFile : deadOut).writeLine(line, &error)) {
            failed = true;
            return;
        }
        if (o.report) {
            row.clear();
            row += std::to_string(total);
            row += ',';
            AppendCsvField(row, line);
            row += ',';
            // The id must be tested first: kNotFound is no index into the table, and such a row
            // gets an empty domain field.
            AppendCsvField(row, id == dns::DomainTable::kNotFound ? std::string_view()
                                                                  : table[id].ascii);
            row += ',';
            row += dns::StatusName(status);
            row += kCsvRecordEnd;
            failed = !reportFile.write(row, &error);
        }
    };
    if (rereadable) {
        FileReader again;
        if (!again.open(o.input, &error))
            return fileError(err, error);
        // Uses the encoding found the first time instead of detecting it again, so that lines
        // decode to the same bytes and match the table.
        DecodingReader decodedAgain(again, encoding.encoding);
        if (!decodedAgain.start(&error) || !ReadLines(decodedAgain, secondPass, &error))
            return fileError(err, error);
    } else {
        for (std::size_t i = 0; i < held.size(); ++i)
            secondPass(held[i]);
    }
    if (failed)
        return fileError(err, error);
    // Every file is started before one is put in place, so a failure at this stage leaves no
    // output behind.
    for (AtomicFileWriter* file : opened)
        if (!file->startCommit(&error))
            return fileError(err, error);
    for (AtomicFileWriter* file : opened)
        if (!file->commit(&error))
            return fileError(err, error);
    cleanup.clear();
    // Reached only once the outputs are in place; a run that failed earlier does not touch the
    // cache file.
    if (o.cache)
        saveCache(*o.cache, cache, dns::NowSeconds(), err);

    // When a list or the report goes to standard output, the summary moves to err to stay out of
    // the data.
    const bool toStdout = o.alive == "-" || o.dead == "-" || (o.report && *o.report == "-");
    (toStdout ? err : out) << "总数：" << total << " 可达：" << counts[0] << " 不可达："
                           << counts[1] << " 未知：" << counts[2] << "\n";
    return 0;
}

} // namespace

int RunCheckDomains(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CheckOptions options;
    if (const std::optional<int> rc = parseCheckArguments(argc, argv, options, out, err))
        return *rc;
    return check(options, out, err);
}

} // namespace quorvel::cli
