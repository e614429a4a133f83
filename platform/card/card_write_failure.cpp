#include "platform/card/card_write_failure.h"

namespace platform::card {
namespace {

CardWriteFailureHook g_hook = nullptr;

}  // namespace

void set_write_failure_hook(CardWriteFailureHook hook) { g_hook = hook; }

void report_write_failure(const CardWriteFailure& failure) {
    if (g_hook != nullptr) g_hook(failure);
}

}  // namespace platform::card
