#include "Worker.h"

#include <algorithm>

namespace quorvel::cli {

Worker::Worker(SuffixLists lists, const DomainList* domains, const LineExplainer* explainer,
               unsigned threads)
    : m_domains(domains), m_explainer(explainer) {
    if (!m_domains)
        for (unsigned i = 0; i < std::max(1u, threads); ++i)
            m_correctors.push_back(std::make_unique<Corrector>(lists));
}

void Worker::process(Batch& batch, unsigned thread) const {
    // Entries are at most a byte longer than their lines. Rounded up, so
    // that blocks cut a few bytes apart ask for the same room: a reused
    // batch then never trades its buffer for a slightly larger one,
    // whose fresh pages would each cost a page fault.
    constexpr std::size_t kRoomStep = std::size_t{1} << 16;
    const std::size_t want = batch.text.size() + batch.text.size() / 8;
    batch.out.list[0].reserve((want + kRoomStep - 1) / kRoomStep * kRoomStep);
    if (m_explainer)
        batch.textEnded = !m_explainer->process(batch, thread);
    else if (m_domains)
        batch.textEnded = !FilterText(batch.text, *m_domains, batch.out);
    else // one corrector a thread, kept with its remembered answers
        batch.textEnded = !CorrectText(batch.text, *m_correctors[thread], batch.out);
}

} // namespace quorvel::cli
