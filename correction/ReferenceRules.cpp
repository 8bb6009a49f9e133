// The correction rules as the reference: the ten steps of CorrectAddress.h's
// numbered list ("// N." marks step N), each a function of its own, done
// with the plain text operations (1-based positions, TextPos and TextCopy)
// on the tables and limits of CorrectAddress.h. The fast path
// (CorrectAddress.cpp) has a twin of each step under the same name; the
// differential tests tell which of the two disagrees. The reference also
// notes which steps changed the line, for the explanations.

#include "ReferenceRules.h"
#include "Text.h"

namespace quorvel {
namespace {

using tables::IsEdgeCharacter;

std::int64_t length(std::string_view s) {
    return static_cast<std::int64_t>(TextLength(s));
}
std::int64_t limit(std::size_t n) {
    return static_cast<std::int64_t>(n);
}

// The last n bytes of s, or the whole of s where it is shorter.
std::string lastBytes(std::string_view s, std::size_t n) {
    return TextCopy(s, length(s) - limit(n) + 1, limit(n));
}

struct Parts {
    std::string local;
    std::string domain;
};

// 2. Each "@" repair once, one pass over what the previous one left.
std::string repairAt(std::string s, CodePage page) {
    for (std::string_view entry : tables::AtRepairs)
        s = TextReplaceAll(s, entry, "@", page);
    return s;
}

// 3. The local part before the first "@", uncapped; the domain after it,
// capped. Without an "@", p is 0: the local part is empty and the domain
// starts at the first byte.
Parts splitAtFirstAt(std::string_view s) {
    const auto p = static_cast<std::int64_t>(TextPos("@", s));
    return {TextCopy(s, 1, p - 1), TextCopy(s, p + 1, limit(tables::MaxDomain))};
}

// 4. Each run token once: through its first occurrence goes.
std::string cutLocalRuns(std::string local) {
    for (std::string_view token : tables::LocalRuns) {
        const auto q = static_cast<std::int64_t>(TextPos(token, local));
        if (q > 0)
            local = TextCopy(local, q + length(token), limit(tables::MaxKeptLocalPart));
    }
    return local;
}

// 5. The domain ends before the first doubled edge character.
std::string cutDomainRun(std::string domain) {
    std::int64_t cut = 0;
    for (char edge : tables::EdgeCharacters) {
        const auto q = static_cast<std::int64_t>(TextPos(std::string(2, edge), domain));
        if (q > 0 && (cut == 0 || q < cut))
            cut = q;
    }
    return cut > 0 ? TextCopy(domain, 1, cut - 1) : domain;
}

// 6.
std::string dropTrailingEdges(std::string domain) {
    while (!domain.empty() && IsEdgeCharacter(domain.back()))
        domain = TextCopy(domain, 1, length(domain) - 1);
    return domain;
}

// Step 7's cut: where the ending stands after the domain's first byte, what
// follows it goes. Returns whether it did.
bool cutAfterEnding(std::string& domain, std::string_view ending) {
    const auto q = static_cast<std::int64_t>(TextPos(ending, domain));
    if (q <= 1)
        return false;
    domain = TextCopy(domain, 1, q + length(ending) - 1);
    return true;
}

// 7. Junk after a known ending goes, unless the ending is listed already:
// second-level endings first, top-level ones only when none was used.
std::string repairEnding(std::string domain, SuffixLists lists) {
    if (HasListedSuffix(domain, lists.two, lists.three, lists.four))
        return domain;
    bool used = false;
    for (std::string_view ending : tables::SecondLevelEndings)
        if (cutAfterEnding(domain, ending))
            used = true;
    if (!used)
        for (std::string_view ending : tables::TopLevelEndings)
            cutAfterEnding(domain, ending);
    return domain;
}

// 8. Each dropped byte keeps at most the cap of what follows it.
std::string dropLeadingEdges(std::string local) {
    while (!local.empty() && IsEdgeCharacter(local.front()))
        local = TextCopy(local, 2, limit(tables::MaxKeptLocalPart));
    return local;
}

// 9.
bool verdict(std::string_view local, std::string_view domain, SuffixLists lists) {
    return HasListedSuffix(domain, lists.two, lists.three, lists.four) &&
           TextLength(local) <= tables::MaxMeetingLocalPart &&
           TextLength(domain) <= tables::MaxMeetingDomain;
}

} // namespace

bool HasListedSuffix(std::string_view domain, std::string_view two, std::string_view three,
                     std::string_view four) {
    return TextPos(lastBytes(domain, tables::TwoLetterEnding), two) > 0 ||
           TextPos(lastBytes(domain, tables::ThreeLetterEnding), three) > 0 ||
           TextPos(lastBytes(domain, tables::FourLetterEnding), four) > 0;
}

Changes FailureReasons(std::string_view localPart, std::string_view domain, SuffixLists lists) {
    Changes reasons;
    if (!HasListedSuffix(domain, lists.two, lists.three, lists.four))
        reasons.add(Change::EndingNotListed);
    if (TextLength(localPart) > tables::MaxMeetingLocalPart)
        reasons.add(Change::LocalTooLong);
    if (TextLength(domain) > tables::MaxMeetingDomain)
        reasons.add(Change::DomainTooLong);
    return reasons;
}

ExplainedAddress ExplainAddress(std::string_view line, SuffixLists lists) {
    Changes changes;
    const auto note = [&](bool changed, Change change) {
        if (changed)
            changes.add(change);
    };
    // 1. Trimmed, then lowered.
    const std::string trimmed = TextTrim(line);
    note(trimmed.size() != line.size(), Change::Trim);
    const std::string lowered = TextLower(trimmed);
    note(lowered != trimmed, Change::Lower);

    const std::string s = repairAt(lowered, lists.page);
    note(s != lowered, Change::At);
    const auto at = static_cast<std::int64_t>(TextPos("@", s));
    note(at == 0, Change::NoAt);
    note(length(s) - at > limit(tables::MaxDomain), Change::DomainCap);
    const Parts parts = splitAtFirstAt(s);

    std::string local = cutLocalRuns(parts.local);
    note(local != parts.local, Change::LocalRun);
    const std::string cut = cutDomainRun(parts.domain);
    note(cut != parts.domain, Change::DomainRun);
    const std::string edged = dropTrailingEdges(cut);
    note(edged != cut, Change::DomainEdge);
    std::string domain = repairEnding(edged, lists);
    note(domain != edged, Change::EndingCut);
    const std::string kept = local;
    local = dropLeadingEdges(std::move(local));
    note(local != kept, Change::LocalEdge);

    const bool meets = verdict(local, domain, lists);
    if (!meets)
        FailureReasons(local, domain, lists).forEach([&](Change reason) { changes.add(reason); });
    return {{std::move(local), std::move(domain), meets}, changes}; // 10.
}

CorrectedAddress CorrectAddressPlain(std::string_view line, SuffixLists lists) {
    return ExplainAddress(line, lists).address;
}

} // namespace quorvel
