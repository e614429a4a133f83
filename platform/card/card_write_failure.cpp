/*
 * Holds one hook for failed card writes and one for landed ones, both null until set; a report
 * goes straight to its hook, or nowhere while that is null.
 */
#include "platform/card/card_write_failure.h"

namespace platform::card {
namespace {

CardWriteFailureHook g_hook = nullptr;
CardWriteDoneHook g_done_hook = nullptr;

}  // namespace

void set_write_failure_hook(CardWriteFailureHook hook) { g_hook = hook; }

void report_write_failure(const CardWriteFailure& failure) {
    if (g_hook != nullptr) g_hook(failure);
}

void set_write_done_hook(CardWriteDoneHook hook) { g_done_hook = hook; }

void report_write_done(const std::string& folder) {
    if (g_done_hook != nullptr) g_done_hook(folder);
}

}  // namespace platform::card
