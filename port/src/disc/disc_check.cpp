/*
 * Reduces the findings about a disc image to one verdict, label and sentence by precedence: a
 * refusal comes first, then damaged or unchecked files, then the digest's own result. When the
 * digest got through the whole image, its SHA-1 and size lead the sentence of the first two as
 * well. The header check stands apart and yields a refusal text.
 */
#include "port/src/disc/disc_check.h"

#include <cstdio>

#include "port/src/disc/disc_choice.h"

namespace {

std::string read_to_the_end(const DiscVerifyResult& digest) {
    // A 40-digit SHA-1 and a 20-digit count make 117 characters, well inside the buffer.
    char text[160];
    std::snprintf(text, sizeof text, "The disc image was read to the end (SHA-1 %s, %llu bytes), but ",
                  digest.sha1_text, static_cast<unsigned long long>(digest.hashed));
    return text;
}

}  // namespace

// found.digest must not be null; found.files may be null only while files_checked is false.
DiscCheckOutcome disc_check_outcome(const DiscCheckFindings& found) {
    const DiscVerifyResult& digest = *found.digest;
    const bool read_whole = digest.status == kDiscVerifyMatches || digest.status == kDiscVerifyDiffers;
    // Whatever the digest says, the last word is the start's: the image is refused.
    if (!found.refusal.empty()) {
        if (read_whole)
            return {DiscCheckVerdict::refused, "REFUSED",
                    read_to_the_end(digest) + "the game refuses it: " + found.refusal};
        return {DiscCheckVerdict::refused, "REFUSED", "The game refuses the disc image: " + found.refusal};
    }
    // The game starts from such an image, but holds under its disc error where it needs the file.
    if (!found.files_checked || !found.files->faults.empty()) {
        const std::string why = found.files_checked ? disc_files_verdict(*found.files) : found.files_error;
        return {DiscCheckVerdict::damaged, "DAMAGED", read_whole ? read_to_the_end(digest) + why : why};
    }
    if (digest.status == kDiscVerifyMatches) return {DiscCheckVerdict::match, "MATCH", digest.message};
    // Must stay ahead of the plain Differs test, which would take this case too.
    if (digest.status == kDiscVerifyDiffers && !have_retail_reference())
        return {DiscCheckVerdict::not_compared, "NOT COMPARED", digest.message};
    if (digest.status == kDiscVerifyDiffers) return {DiscCheckVerdict::differs, "DIFFERS", digest.message};
    return {DiscCheckVerdict::error, "ERROR", digest.message};
}

std::string disc_check_header(const char* path) {
    char message[kDiscVerifyMessageBytes];
    char id[kDiscIdBytes];
    char title[kDiscTitleBytes];
    if (!disc_read_header(path, id, title, message, sizeof message)) return message;
    if (!disc_check_region(id, title, message, sizeof message)) return message;
    return {};
}
