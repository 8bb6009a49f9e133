/*
 * Turns the command line of correct and filter into an Arguments record and holds the help text.
 * The command word is read first, because it decides which options are allowed; the loop then
 * sorts the remaining words into options and file names, and checks that involve several arguments
 * wait until the loop is over. An empty result tells the caller to go on with the filled record,
 * while a number is the exit status to end with: 0 after help, 2 after a usage error. On such an
 * early end the record may be partly filled and should not be used.
 */
#include "Arguments.h"

#include <cstdlib>
#include <ostream>
#include <vector>

namespace quorvel::cli {
namespace {

// One string, joined from adjacent literals and printed as it stands. Nothing ties it to the
// parser, so a change to an option, a default or a limit has to be made in both places.
constexpr const char* kUsage =
    "usage: quorvel-cli correct [--two TEXT] [--three TEXT] [--four TEXT] [--domains FILE]\n"
    "                           [--threads N] [--encoding NAME] [--report FILE] [--stats]\n"
    "                           [--unique] [OPTIONS] INPUT MEETS FAILS\n"
    "       quorvel-cli filter [--domains FILE] [--threads N] [--encoding NAME]\n"
    "                          [--report FILE] [--stats] [--unique] [OPTIONS]\n"
    "                          INPUT MEETS FAILS\n"
    "       quorvel-cli check-domains [--dns-server ADDR[:PORT]]... [--timeout MS] [--tries N]\n"
    "                                 [--concurrency N] [--cache FILE] [--encoding NAME]\n"
    "                                 [--report FILE] INPUT ALIVE DEAD\n"
    "\n"
    "  correct   repair every line and separate the addresses that meet the\n"
    "            conditions (MEETS) from those that do not (FAILS)\n"
    "  filter    separate the lines whose domain is on the domain list (MEETS)\n"
    "            from the others (FAILS)\n"
    "  check-domains  look each distinct domain up over DNS; the lines whose domain\n"
    "            takes mail (MX, or A/AAAA without MX) or gave no answer go to ALIVE,\n"
    "            the others (no such domain, null MX, no mail records, no host\n"
    "            name) to DEAD. Statuses: mx a null-mx nxdomain no-mail invalid unknown\n"
    "\n"
    "  --two, --three, --four TEXT   suffix lists, endings joined by '#'\n"
    "  --domains FILE                one domain per line (default: built-in list);\n"
    "                                for correct, the domains that suggestions come from\n"
    "  --threads N                   worker threads (default: all cores)\n"
    "  --encoding NAME               auto (default), gbk, utf-8, utf-16le, utf-16be or\n"
    "                                mixed: each line that is valid UTF-8 taken as UTF-8,\n"
    "                                each other line converted from GBK, the list then\n"
    "                                UTF-8; auto: a byte-order mark decides, else valid\n"
    "                                UTF-8 with a byte of 0x80 or above is UTF-8, else\n"
    "                                mixed when most lines with such a byte are UTF-8,\n"
    "                                else GBK; from standard input it decides on the\n"
    "                                first 4 MiB. Outputs are written in the input's\n"
    "                                encoding, with a UTF-8 byte-order mark when the\n"
    "                                input had a mark\n"
    "  --report FILE                 a CSV row per input line: line, original, result,\n"
    "                                verdict, repairs, reasons, suggestion ('-': standard\n"
    "                                output, when neither MEETS nor FAILS is); a UTF-8\n"
    "                                byte-order mark first unless the list is GBK\n"
    "  --stats                       after the summary, CODE<TAB>COUNT for each code that\n"
    "                                occurred, and suggestion<TAB>COUNT\n"
    "  --unique                      drop every entry of MEETS and of FAILS that repeats an\n"
    "                                earlier one (filter: the domain's letter case ignored);\n"
    "                                the outputs are then held in memory until the end\n"
    "  --dns-server ADDR[:PORT]      a DNS server to ask, repeatable ('[ADDR]:PORT' for\n"
    "                                IPv6); default: the system's resolver configuration\n"
    "  --timeout MS, --tries N       the first try's time limit (default 2000; each\n"
    "                                later try waits twice as long), tries (default 3)\n"
    "  --concurrency N               domains looked up at once (default 100)\n"
    "  --cache FILE                  answers kept between runs until their TTL ends\n"
    "                                (check-domains' --report: line, address, domain,\n"
    "                                status)\n"
    "  INPUT, MEETS, FAILS           files; '-' is standard input or output\n"
    "  --help, -h                    this help\n"
    "  --version                     the version\n"
    "\n"
    "OPTIONS, each off by default (codes in the report: width, extract, dots,\n"
    "local-empty, local-invalid, domain-invalid):\n"
    "  --fold-width                  full-width forms, U+3000 and the ideographic full\n"
    "                                stops become their ASCII twins before the rules\n"
    "  --extract                     every token of a line that holds an '@' becomes an\n"
    "                                entry of its own (separators: blanks, , ; < > ( ) [ ]\n"
    "                                \" ' : and their CJK forms); counts, --unique and the\n"
    "                                report's rows are then per entry, the total per line\n"
    "  --join-dots                   each run of '.' in an entry becomes one '.'\n"
    "  --strict                      an entry also fails when its form is no deliverable\n"
    "                                address (an empty or invalid local part, a domain\n"
    "                                that is no host name)\n";

} // namespace

// Returns the exit status so that a caller can report and leave in one statement; in
// parseArguments the 2 becomes a filled optional, which ends the run.
int usageError(std::ostream& err, const std::string& why) {
    // The problem alone: the whole usage would push it off the screen.
    err << "quorvel-cli: " << why << "\nTry 'quorvel-cli --help'.\n";
    return 2;
}

// Options and file names may be mixed in any order after the command. A value option given twice
// keeps its last value, and fields whose options are absent keep what the caller put in o.
std::optional<int> parseArguments(int argc, char** argv, Arguments& o, std::ostream& out,
                                  std::ostream& err) {
    std::vector<std::string> positional;
    if (argc < 2)
        return usageError(err, "no command given");
    // Kept as text because the messages about an unknown command or a misplaced option quote it.
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        out << kUsage;
        return 0;
    }
    if (command == "correct")
        o.command = Arguments::Command::Correct;
    else if (command == "filter")
        o.command = Arguments::Command::Filter;
    else
        return usageError(err, "unknown command '" + command + "'");

    // Set by a bare "--", after which every word is a file name, even one that begins with two
    // dashes.
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // Anything that does not begin with "--" is positional: "-" for a standard stream, and
        // also an empty word. The test of optionsEnded comes first, so a second "--" is taken as a
        // file name.
        if (optionsEnded || arg == "-" || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Help ends the parse at once, so mistakes further along go unreported; a mistake before
        // it has already returned 2. Only the bare word matches: "--help=x" ends as an unknown
        // option.
        if (arg == "--help") {
            out << kUsage;
            return 0;
        }
        std::string name = arg, value;
        bool hasValue = false;
        // Splits at the first "=", so a value may hold more of them: "--two=a=b" gives the name
        // "--two" and the value "a=b".
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        const bool correctOption = name == "--two" || name == "--three" || name == "--four";
        // Points at the field that the option switches on, or is null when the name is no switch.
        // A new switch needs one more row here and no branch of its own.
        bool* const flag = name == "--stats"        ? &o.stats
                           : name == "--unique"     ? &o.unique
                           : name == "--fold-width" ? &o.options.line.foldWidth
                           : name == "--extract"    ? &o.options.line.extract
                           : name == "--join-dots"  ? &o.options.line.joinDots
                           : name == "--strict"     ? &o.options.strict
                                                    : nullptr;
        if (flag) {
            // Refuses "--stats=no", which would otherwise switch the option on.
            if (hasValue)
                return usageError(err, name + " takes no value");
            *flag = true;
            continue;
        }
        // Options that both commands accept and that need a value. A name added here also needs a
        // branch in the chain below, whose last else takes whatever is left as --threads.
        const bool common = name == "--domains" || name == "--threads" || name == "--encoding" ||
                            name == "--report";
        if (!correctOption && !common)
            return usageError(err, "unknown option '" + name + "'");
        // Comes after the test for unknown names, so "filter --two x" is told that the option
        // belongs elsewhere rather than that it does not exist.
        if (correctOption && o.command != Arguments::Command::Correct)
            return usageError(err, "option '" + name + "' does not go with '" + command + "'");
        // hasValue, not an empty value, decides this: "--two=" sets an empty list and leaves the
        // next word alone. Otherwise the next word is taken as it is, even with leading dashes,
        // and ++i keeps the loop from reading it again.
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
        else if (name == "--report")
            o.report = value;
        else if (name == "--encoding") {
            // The parser of the name writes to o.encoding itself and returns false for a name it
            // does not know.
            if (!ParseEncodingName(value, &o.encoding))
                return usageError(err,
                                  "--encoding takes auto, gbk, utf-8, utf-16le, utf-16be or mixed");
        } else {
            char* end = nullptr;
            // end shows where the number stopped: for "8x" it points at the "x", which the next
            // test refuses. A number too large for the type comes back as its maximum and "-1"
            // wraps to it, so both fail the limit of 256.
            unsigned long n = std::strtoul(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || n < 1 || n > 256)
                return usageError(err, "--threads takes a whole number from 1 to 256");
            // Loses nothing, as n is between 1 and 256 here.
            o.threads = static_cast<unsigned>(n);
        }
    }
    // Can be judged only now, since a file name may follow the last option.
    if (positional.size() != 3)
        return usageError(err, "expected INPUT, MEETS and FAILS");
    // Standard input can be read through only once, so it cannot serve both. The file names are
    // needed for this, which is why it waits for the count above.
    if (o.domainsFile && *o.domainsFile == "-" && positional[0] == "-")
        return usageError(err, "standard input cannot be both INPUT and the domain list");
    // Rows of the report would mix with the entries if both went to the same stream. MEETS and
    // FAILS are each compared, so one "-" is enough to refuse.
    if (o.report && *o.report == "-" && (positional[1] == "-" || positional[2] == "-"))
        return usageError(err, "the report can go to standard output only when MEETS and FAILS "
                               "do not");
    // The order on the command line gives the meaning; the count of three checked above makes
    // these indexes valid.
    o.input = positional[0];
    o.meets = positional[1];
    o.fails = positional[2];
    // No exit status: the record is complete and the command can run.
    return std::nullopt;
}

} // namespace quorvel::cli
