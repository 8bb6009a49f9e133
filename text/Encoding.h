#pragma once
// The encodings lists come in. A list is worked on as bytes of CP936 (GBK)
// or of UTF-8; UTF-16 is turned into UTF-8 as it is read. Which one a list
// is decides how the rules read characters, how the window shows them and
// how the outputs are written. A list of mixed encodings (lines of UTF-8
// and lines of CP936, as lists joined from several sources are) becomes
// UTF-8 as it is read, each line that is not UTF-8 converted from CP936.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct UConverter; // ICU's

namespace quorvel {

enum class Encoding { Gbk, Utf8, Utf16Le, Utf16Be, Mixed };

/// A list's encoding as found or chosen, and whether its file began with a
/// byte-order mark.
struct ListEncoding {
    Encoding encoding = Encoding::Gbk;
    bool byteOrderMark = false;

    /// Are the list's bytes in memory UTF-8 (else CP936)?
    [[nodiscard]] bool utf8() const { return encoding != Encoding::Gbk; }
    friend bool operator==(const ListEncoding&, const ListEncoding&) = default;
};

/// What the outputs of a list begin with: a UTF-8 byte-order mark when the
/// list came with a mark of any kind, so that spreadsheets read them right.
[[nodiscard]] std::string_view OutputPreamble(ListEncoding list);

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

/// What a report of a list begins with: a UTF-8 byte-order mark when the
/// list is worked on as UTF-8, mark or not, since Excel on Chinese Windows
/// reads a CSV file without one as CP936; a CP936 list's report has none,
/// and that Excel reads it right.
[[nodiscard]] inline std::string_view ReportPreamble(ListEncoding list) {
    return list.utf8() ? kUtf8ByteOrderMark : std::string_view();
}

/// The byte-order mark that bytes begin with, if any, and its length.
struct ByteOrderMark {
    Encoding encoding;
    std::size_t size;
};
[[nodiscard]] std::optional<ByteOrderMark> FindByteOrderMark(std::string_view bytes);

/// Finds a list's encoding piece by piece, as a file is read, and tells when
/// it has seen enough: at the first sequence that is not UTF-8.
class EncodingDetector {
public:
    /// atStart: the bytes fed begin the text, and may begin with a mark;
    /// else they begin at a character in its middle, for a part of a text
    /// checked on its own.
    explicit EncodingDetector(bool atStart = true) : m_started(!atStart) {}
    /// Takes the next bytes; false once the answer can no longer change.
    bool feed(std::string_view bytes);
    /// The answer for what was fed; complete false when more bytes follow
    /// that were not fed.
    [[nodiscard]] ListEncoding result(bool complete) const;
    /// For a part of a text: were its bytes UTF-8, and did they hold a byte
    /// of 0x80 or above? complete: no more bytes follow.
    [[nodiscard]] bool validUtf8(bool complete) const {
        return !m_invalid && !(complete && !m_carry.empty());
    }
    [[nodiscard]] bool sawHighBytes() const { return m_high; }

private:
    bool scanPiece(std::string_view bytes);

    std::string m_carry; ///< a sequence cut at the end of the last piece
    bool m_started;
    bool m_high = false;
    bool m_invalid = false;
    std::optional<ListEncoding> m_marked;
};

/// Finds a list's encoding: a byte-order mark decides; otherwise text that
/// is valid UTF-8 and holds a byte of 0x80 or above is UTF-8; otherwise it is
/// CP936. With complete false, bytes are the first part of a longer text,
/// and a sequence cut short at their end does not count against UTF-8.
/// Whether a text that is not UTF-8 is rather of mixed encodings is
/// MixedVote's question.
[[nodiscard]] ListEncoding DetectEncoding(std::string_view bytes, bool complete = true);

/// How far past the start of its first line that is not UTF-8 a text is
/// voted on: no further, so that a CP936 list is known early.
inline constexpr std::uint64_t kMixedVoteBytes = std::uint64_t{4} << 20;

/// Tells a list of mixed encodings from a CP936 one, line by line as a file
/// is read: of the lines that hold a byte of 0x80 or above, those that are
/// valid UTF-8 must outnumber those that are not. Lines end at CR or LF;
/// the first zero byte ends the text. Lines are counted up to kMixedVoteBytes
/// after the start of the first line that is not UTF-8.
class MixedVote {
public:
    /// Takes the next bytes; false once the vote is over.
    bool feed(std::string_view bytes);
    /// complete: no more bytes follow, and an unfinished last line counts.
    [[nodiscard]] bool mixed(bool complete) const;
    /// The whole vote over a text, or over its first part.
    [[nodiscard]] static bool of(std::string_view bytes, bool complete);

private:
    void endLine();
    /// Counts the whole lines of bytes from i on at once when they are all
    /// UTF-8, and returns where the unfinished last line starts; else i.
    std::size_t countUtf8Lines(std::string_view bytes, std::size_t i);

    std::string m_cut;                  ///< a sequence cut at the end of the last piece
    bool m_high = false, m_bad = false; ///< of the unfinished line
    bool m_over = false;
    std::uint64_t m_offset = 0;       ///< of the next byte fed
    std::uint64_t m_lineStart = 0;    ///< of the unfinished line
    std::uint64_t m_end = UINT64_MAX; ///< lines starting here or later are not counted
    std::uint64_t m_utf8 = 0, m_other = 0;
};

/// The encoding a list is read in, given its first bytes and the user's
/// choice (nullopt: detect; a text that is not UTF-8 is judged by MixedVote
/// too). The byte-order mark is taken as one only where it names the chosen
/// encoding (a list of mixed encodings takes UTF-8's).
[[nodiscard]] ListEncoding ChooseEncoding(std::optional<Encoding> chosen, std::string_view head,
                                          bool complete);

/// The length of the byte-order mark that reading in list's encoding skips
/// at the start of head.
[[nodiscard]] std::size_t SkippedMark(ListEncoding list, std::string_view head);

/// Reads "auto" (chosen becomes nullopt: detect), "gbk", "utf-8", "utf-16le",
/// "utf-16be" or "mixed"; false for any other name.
[[nodiscard]] bool ParseEncodingName(std::string_view name, std::optional<Encoding>* chosen);

/// Turns UTF-16 into UTF-8 piece by piece, as a file is read: a code unit or
/// surrogate pair cut at the end of one piece is completed by the next.
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool bigEndian) : m_bigEndian(bigEndian) {}

    /// Appends the UTF-8 of bytes to out. False on an unpaired surrogate;
    /// errorOffset() then tells where.
    [[nodiscard]] bool decode(std::string_view bytes, std::string& out);
    /// After the last piece: false when it ended inside a code unit or after
    /// a lone leading surrogate.
    [[nodiscard]] bool finish();
    /// The byte offset, counted over all pieces, of the code unit that is not
    /// valid UTF-16.
    [[nodiscard]] std::uint64_t errorOffset() const { return m_errorOffset; }
    /// The byte offset, counted over all pieces, of the first code unit 0
    /// decoded, which ends the text.
    [[nodiscard]] std::optional<std::uint64_t> zeroOffset() const { return m_zeroOffset; }

private:
    bool m_bigEndian;
    std::uint64_t m_offset = 0; ///< of the next byte given to decode()
    std::uint64_t m_errorOffset = 0;
    std::optional<std::uint64_t> m_zeroOffset;
    unsigned char m_pending[3] = {}; ///< bytes of an unfinished unit or pair
    std::size_t m_pendingSize = 0;
};

/// Turns a list of mixed encodings into UTF-8 piece by piece, as a file is
/// read: each line that is valid UTF-8 stays as it is, each other line is
/// converted from CP936 (Windows' code page 936, as ICU's "windows-936"), a
/// sequence that CP936 does not know becoming U+FFFD. Line ends stay; the first zero
/// byte ends the text and is kept, for the line rules to find.
class MixedDecoder {
public:
    MixedDecoder(); ///< throws std::runtime_error when ICU lacks the converter
    MixedDecoder(const MixedDecoder&) = delete;
    MixedDecoder& operator=(const MixedDecoder&) = delete;
    ~MixedDecoder();

    /// Appends the UTF-8 of the lines that bytes complete to out.
    void decode(std::string_view bytes, std::string& out);
    /// After the last piece: appends the unfinished last line.
    void finish(std::string& out);
    /// Lines converted from CP936 so far.
    [[nodiscard]] std::uint64_t convertedLines() const { return m_converted; }
    /// The byte offset, counted over all pieces, of the zero byte that ended
    /// the text.
    [[nodiscard]] std::optional<std::uint64_t> zeroOffset() const { return m_zeroOffset; }

private:
    void endLine(std::string_view line, std::string& out);
    void convert(std::string_view line, std::string& out);

    ::UConverter* m_converter = nullptr;
    std::string m_line; ///< the unfinished line
    std::uint64_t m_offset = 0;
    std::uint64_t m_converted = 0;
    std::optional<std::uint64_t> m_zeroOffset;
};

} // namespace quorvel
