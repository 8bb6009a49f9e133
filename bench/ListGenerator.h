#pragma once
// Realistic damaged address lines: mostly clean addresses of 15 to 40 bytes,
// with doubled "@", punctuation at the "@", runs, edge punctuation, junk
// after endings, upper case, blanks, empty lines, CP936 text and lines
// without "@". Deterministic for a seed on every platform: it draws from the
// raw engine only.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace quorvel::bench {

class ListGenerator {
public:
    /// The kinds of line, by their share in a hundred: [from, to).
    struct Kind {
        std::string_view name;
        unsigned from, to;
    };
    static constexpr Kind kKinds[] = {
        {"clean", 0, 55},       {"doubled-at", 55, 60}, {"glued-at", 60, 65},
        {"runs", 65, 69},       {"edges", 69, 73},      {"junk-ending", 73, 77},
        {"upper-case", 77, 82}, {"blanks", 82, 86},     {"empty", 86, 88},
        {"cp936", 88, 92},      {"no-at", 92, 96},      {"long-domain", 96, 100}};

    explicit ListGenerator(std::uint64_t seed) : m_rng(seed) {}
    /// Lines of one kind only (an index into kKinds), to see what each costs.
    ListGenerator(std::uint64_t seed, std::size_t onlyKind)
        : m_rng(seed), m_only(&kKinds[onlyKind]) {}

    /// Appends one line and its line end (mostly LF, some CR LF).
    void appendLine(std::string& out) {
        std::string line = address();
        unsigned draw = pick(100);
        if (m_only)
            draw = m_only->from + draw % (m_only->to - m_only->from);
        std::size_t kind = 0;
        while (draw >= kKinds[kind].to)
            ++kind;
        switch (kind) {
        case 0: // clean
            break;
        case 1:
            replaceAt(line, pick(2) ? "@@" : "@@@");
            break;
        case 2: {
            static constexpr std::string_view glued[] = {"@.", "@-", "@_", ".@", "-@", "_@"};
            replaceAt(line, glued[pick(6)]);
            break;
        }
        case 3: {
            static constexpr std::string_view runs[] = {"..", "...", "--", "___", "......"};
            line.insert(pick(static_cast<unsigned>(line.find('@')) + 1), runs[pick(5)]);
            break;
        }
        case 4: {
            static constexpr std::string_view edges[] = {".", "-", "_", ".-", "_."};
            line = std::string(edges[pick(5)]) + line + std::string(edges[pick(5)]);
            break;
        }
        case 5: {
            static constexpr std::string_view junk[] = {"123", "x", ".hkxyz", "pany", "9", ";"};
            line += junk[pick(6)];
            break;
        }
        case 6:
            for (char& c : line)
                if (c >= 'a' && c <= 'z' && pick(2))
                    c = static_cast<char>(c - 0x20);
            break;
        case 7:
            line = std::string(pick(3), ' ') + line + std::string(pick(3), pick(2) ? ' ' : '\t');
            break;
        case 8:
            line.clear();
            break;
        case 9: {
            // CP936 double-byte text in the local part, sometimes with a trail byte "@".
            static constexpr std::string_view cjk[] = {"\xc4\xe3\xba\xc3", "\xd5\xc5\xc8\xfd",
                                                       "\xb5\xe7\xd3\xca", "\x81@"};
            line.insert(0, cjk[pick(4)]);
            break;
        }
        case 10:
            line.erase(0, line.find('@') + 1); // no "@"
            break;
        default:
            line.insert(line.find('@') + 1, std::string(pick(40) + 1, 'y'));
            break;
        }
        out += line;
        out += pick(10) == 0 ? "\r\n" : "\n";
    }

private:
    unsigned pick(unsigned n) { return static_cast<unsigned>(m_rng() % n); }

    std::string address() {
        static constexpr std::string_view first[] = {
            "zhang", "wang", "li",   "liu",  "chen",  "yang", "huang", "zhao",
            "wu",    "zhou", "xu",   "sun",  "ma",    "zhu",  "hu",    "guo",
            "he",    "lin",  "john", "mary", "sales", "info"};
        static constexpr std::string_view domains[] = {
            "qq.com",          "163.com",          "126.com",      "sina.com",    "gmail.com",
            "hotmail.com",     "yahoo.com.cn",     "sohu.com",     "example.com", "example.net",
            "corp.example.cn", "mail.example.org", "vip.163.com",  "foxmail.com", "example.com.cn",
            "school.edu.cn",   "example.de",       "example.info", "firm.biz",    "example.com.hk"};
        std::string s(first[pick(std::size(first))]);
        switch (pick(4)) {
        case 0:
            s += std::to_string(pick(100000));
            break;
        case 1:
            s += ".";
            s += first[pick(std::size(first))];
            break;
        case 2:
            s += "_";
            s += std::to_string(pick(1000));
            break;
        default:
            break;
        }
        s += "@";
        s += domains[pick(std::size(domains))];
        return s;
    }

    void replaceAt(std::string& line, std::string_view with) {
        auto at = line.find('@');
        line.replace(at, 1, with);
    }

    std::mt19937_64 m_rng;
    const Kind* m_only = nullptr;
};

// The kinds' shares cover a hundred, in order, with none empty.
static_assert([] {
    unsigned at = 0;
    for (const ListGenerator::Kind& k : ListGenerator::kKinds) {
        if (k.from != at || k.to <= k.from)
            return false;
        at = k.to;
    }
    return at == 100;
}());

} // namespace quorvel::bench
