#pragma once

#include "platform/payroll_objects/status_codes.h"

#include <functional>

namespace quelm::payroll {

// A run scope, offered beside the data objects by a backend that can make a run's postings
// durable together (the company store does; the vendor's data objects do not, and there every
// Update stays durable on its own). Reached from a Connection object by dynamic_cast.
//
// Between BeginRun and EndRun every Update is still all or nothing on its own, but the updates
// become durable together, at EndRun: a program that ends without it, killed or crashed, leaves
// the company as it was before BeginRun. Disconnect ends an open run as EndRun does.
class IRunScope {
public:
    virtual ~IRunScope() = default;

    // Takes the company for this run's writes. While another program's run holds it, calls
    // `waiting` once and waits for it, up to the store's documented limit, then fails with
    // kLockViolation.
    virtual Status BeginRun(const std::function<void()>& waiting) = 0;
    // Makes every update since BeginRun durable at once and frees the company; nothing to do
    // outside a run.
    virtual Status EndRun() = 0;
    // Drops every update since BeginRun and frees the company: for a run that must happen whole
    // or not at all. Nothing to do outside a run.
    virtual Status AbortRun() = 0;
};

}  // namespace quelm::payroll
