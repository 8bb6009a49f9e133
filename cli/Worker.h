#pragma once
// The per-line work of either command on a batch.

#include <memory>
#include <vector>

#include "Arguments.h"
#include "Batch.h"
#include "CorrectAndSeparate.h"
#include "LineExplainer.h"
#include "MainstreamFilter.h"

namespace quorvel::cli {

/// Runs the command on the text of a batch, shared by all threads.
class Worker {
public:
    /// domains: the filter's list, or null to correct with lists, used in
    /// place: both outlive the worker. threads: how many threads call
    /// process(), each with its own number. explainer: when each line is to
    /// be explained, what explains it.
    Worker(SuffixLists lists, const DomainList* domains, const LineExplainer* explainer,
           unsigned threads);
    void process(Batch& batch, unsigned thread) const;

private:
    const DomainList* m_domains;
    const LineExplainer* m_explainer;
    std::vector<std::unique_ptr<Corrector>> m_correctors;
};

} // namespace quorvel::cli
