#pragma once
// Realistic damaged address lines: mostly clean addresses of 15 to 40 bytes,
// with doubled "@", punctuation at the "@", runs, edge punctuation, junk
// after endings, upper case, blanks, empty lines, CP936 text and lines
// without "@". Deterministic for a seed on every platform: it draws from the
// raw engine only.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace quorvel::bench {

class ListGenerator {
public:
    explicit ListGenerator(std::uint64_t seed) : m_rng(seed) {}

    /// Appends one line and its line end (mostly LF, some CR LF).
    void appendLine(std::string& out) {
        std::string line = address();
        const unsigned kind = pick(100);
        if (kind < 55) {
            // clean
        } else if (kind < 60) {
            replaceAt(line, pick(2) ? "@@" : "@@@");
        } else if (kind < 65) {
            static constexpr std::string_view glued[] = {"@.", "@-", "@_", ".@", "-@", "_@"};
            replaceAt(line, glued[pick(6)]);
        } else if (kind < 69) {
            static constexpr std::string_view runs[] = {"..", "...", "--", "___", "......"};
            line.insert(pick(static_cast<unsigned>(line.find('@')) + 1), runs[pick(5)]);
        } else if (kind < 73) {
            static constexpr std::string_view edges[] = {".", "-", "_", ".-", "_."};
            line = std::string(edges[pick(5)]) + line + std::string(edges[pick(5)]);
        } else if (kind < 77) {
            static constexpr std::string_view junk[] = {"123", "x", ".hkxyz", "pany", "9", ";"};
            line += junk[pick(6)];
        } else if (kind < 82) {
            for (char& c : line)
                if (c >= 'a' && c <= 'z' && pick(2))
                    c = static_cast<char>(c - 0x20);
        } else if (kind < 86) {
            line = std::string(pick(3), ' ') + line + std::string(pick(3), pick(2) ? ' ' : '\t');
        } else if (kind < 88) {
            line.clear();
        } else if (kind < 92) {
            // CP936 double-byte text in the local part, sometimes with a trail byte "@".
            static constexpr std::string_view cjk[] = {"\xc4\xe3\xba\xc3", "\xd5\xc5\xc8\xfd",
                                                       "\xb5\xe7\xd3\xca", "\x81@"};
            line.insert(0, cjk[pick(4)]);
        } else if (kind < 96) {
            line.erase(0, line.find('@') + 1); // no "@"
        } else {
            line.insert(line.find('@') + 1, std::string(pick(40) + 1, 'y'));
        }
        out += line;
        out += pick(10) == 0 ? "\r\n" : "\n";
    }

private:
    unsigned pick(unsigned n) { return static_cast<unsigned>(m_rng() % n); }

    std::string address() {
        static constexpr std::string_view first[] = {
            "zhang", "wang", "li", "liu", "chen", "yang", "huang", "zhao", "wu", "zhou",
            "xu", "sun", "ma", "zhu", "hu", "guo", "he", "lin", "john", "mary", "sales", "info"};
        static constexpr std::string_view domains[] = {
            "qq.com", "163.com", "126.com", "sina.com", "gmail.com", "hotmail.com",
            "yahoo.com.cn", "sohu.com", "example.com", "example.net", "corp.example.cn",
            "mail.example.org", "vip.163.com", "foxmail.com", "example.com.cn", "school.edu.cn",
            "example.de", "example.info", "firm.biz", "example.com.hk"};
        std::string s(first[pick(std::size(first))]);
        switch (pick(4)) {
        case 0: s += std::to_string(pick(100000)); break;
        case 1: s += "."; s += first[pick(std::size(first))]; break;
        case 2: s += "_"; s += std::to_string(pick(1000)); break;
        default: break;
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
};

} // namespace quorvel::bench
