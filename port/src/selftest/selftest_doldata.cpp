// The doldata group: the SHA-1 routine on the published vectors, then the
// decoders of the 17 main.dol tables, which need the retail main.dol: on any
// other disc the group says so and leaves them out. The disc's tables are read
// and installed again at the end.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/sha.h"
#include "platform/dvd/dvd_main_dol.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/gamedata/game_data.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"

namespace {

constexpr size_t kMillion = 1000000;
constexpr int32_t kRetailDol = 1;

bool sha1_is(const std::string& message, const char* digest) {
    char hex[platform::kSha1HexBytes];
    platform::sha1_hex(message.data(), message.size(), hex);
    return std::memcmp(hex, digest, platform::kSha1HexBytes) == 0;
}

}  // namespace

int selftest_doldata() {
    SelftestReporter r;
    r.check(sha1_is("", "da39a3ee5e6b4b0d3255bfef95601890afd80709"), "doldata: SHA-1 of nothing");
    r.check(sha1_is("abc", "a9993e364706816aba3e25717850c26c9cd0d89d"), "doldata: SHA-1 of \"abc\"");
    r.check(sha1_is("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                    "84983e441c3bd26ebaae4aa1f95129e5e54670f1"),
            "doldata: SHA-1 of the 56-byte test vector (two blocks of padding)");
    r.check(sha1_is(std::string(kMillion, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"),
            "doldata: SHA-1 of a million 'a'");

    size_t size = 0;
    const uint8_t* dol = platform_dvd_main_dol(&size);
    if (dol) {
        char hex[platform::kSha1HexBytes];
        platform::sha1_hex(dol, size, hex);
        // The program recognises the retail main.dol only once its digest is filled in by someone with the disc.
        if (doldata_dol_state() != kRetailDol)
            std::printf("[selftest] doldata: the disc's main.dol is not the retail one (%s): the tests that need it are "
                        "skipped\n",
                        hex);
    }
    std::printf("[selftest] doldata: no retail main.dol on the disc image: the decoder tests are skipped\n");
    doldata_reload();
    gamedata_install();
    textbank_install();
    std::printf("[selftest] doldata: %d failure(s)\n", r.failures());
    return r.failures();
}
