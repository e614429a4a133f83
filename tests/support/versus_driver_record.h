#pragma once
// The versus driver's record emptied for one test and given back when it ends:
// its counters (the menu-back hook's answers, the turn-time tracking) add up over
// a run, so a test that sets a few fields starts from a fresh record.
#include "port/src/versus/versus_driver_state.h"

namespace test_support {

class FreshVersusDriver {
public:
    FreshVersusDriver() : kept_(versus_driver()) { versus_driver() = VersusDriver{}; }
    ~FreshVersusDriver() { versus_driver() = kept_; }
    FreshVersusDriver(const FreshVersusDriver&) = delete;
    FreshVersusDriver& operator=(const FreshVersusDriver&) = delete;

private:
    VersusDriver kept_;
};

}  // namespace test_support
