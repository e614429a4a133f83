#pragma once
// The whole check of a disc image, as --verify-disc runs it and the Help page's Verify
// disc: what the start would refuse, the files of its table as the game reads them,
// and its digest; its last word, one sentence, is the same from either. Any thread.
#include <cstddef>
#include <string>

#include "port/src/disc/disc_files.h"
#include "port/src/disc/disc_verify.h"

enum class DiscCheckVerdict { match, not_compared, differs, damaged, refused, error };

struct DiscCheckOutcome {
    DiscCheckVerdict verdict;
    const char* label;  // "MATCH", "NOT COMPARED", "DIFFERS", "DAMAGED", "REFUSED", "ERROR"
    std::string text;   // the sentence
};

// What the check found: the digest's record, the start's refusal (empty when the start
// takes the image) and the files' check (files_error when it could not be made).
struct DiscCheckFindings {
    const DiscVerifyResult* digest;
    std::string refusal;
    bool files_checked = false;
    const DiscFilesCheck* files = nullptr;
    std::string files_error;
};

DiscCheckOutcome disc_check_outcome(const DiscCheckFindings& found);

// The start's checks that need no game state: the header read and the region. Empty
// when they pass, else the refusal.
std::string disc_check_header(const char* path);
