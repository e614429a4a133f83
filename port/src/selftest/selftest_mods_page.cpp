// The mods group's last two sub-steps: the services behind the menu's Mods page
// driven on the test mods through the mods settings, and the movie check on a
// synthetic movie, nine variants of it and a scan of two movie mods.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/byte_order.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mods_services.h"
#include "port/src/mods/thp_check.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/settings/settings.h"

namespace {

// 96 bytes of header and four frames of 256: 96 + 1024 = 1120.
constexpr size_t kMovieBytes = 1120;
constexpr uint32_t kFrameBytes = 256;
constexpr uint32_t kFirstFrame = 96;

struct Movie {
    uint8_t bytes[kMovieBytes];
};

// The arguments are the values the tests push out of range; the frames stay 256 bytes whatever
// largest_frame says. Fields not written here are zero from the initialisation.
Movie make_thp(uint32_t largest_frame, bool audio, uint32_t samples) {
    Movie m{};
    uint8_t* b = m.bytes;
    std::memcpy(b, "THP", 4);
    platform::store_be32(b + 4, 0x00010000);
    platform::store_be32(b + 8, largest_frame);
    platform::store_be32(b + 12, 256);
    platform::store_be32(b + 20, 4);
    // The header gives the size of frame 0; the size of a later frame stands in the first word of
    // the frame before it.
    platform::store_be32(b + 24, kFrameBytes);
    platform::store_be32(b + 32, 48);
    platform::store_be32(b + 40, kFirstFrame);
    platform::store_be32(b + 48, audio ? 2 : 1);
    // Sixteen component slots, with 0xFF for an unused one. Slot 0 is the video, slot 1 the audio
    // if there is any.
    std::memset(b + 52, 0xFF, 16);
    b[52] = 0;
    if (audio) b[53] = 1;
    platform::store_be32(b + 68, 16);
    platform::store_be32(b + 72, 16);
    if (audio) {
        platform::store_be32(b + 76, 2);
        platform::store_be32(b + 80, 32000);
        platform::store_be32(b + 84, samples);
    }
    for (uint32_t f = 0; f < 4; ++f) {
        uint8_t* frame = b + kFirstFrame + f * kFrameBytes;
        platform::store_be32(frame, kFrameBytes);
        platform::store_be32(frame + 8, 8);
        if (audio) {
            // With audio, the frame's own header takes 16 bytes and the picture 8, so the audio
            // part starts at 24 and its sample count lies at 28. The parts end at 16 + 8 + 80 =
            // 104, inside the 256.
            platform::store_be32(frame + 12, 80);
            platform::store_be32(frame + 28, samples);
        }
    }
    return m;
}

// size is both the length written and the length given to the check, so a smaller value makes a
// file that is cut short. It must not exceed kMovieBytes. The same movie.thp is overwritten on
// each call.
std::string movie_reason(SelftestModsContext& c, const Movie& movie, size_t size, bool* ok) {
    selftest_write_file(c, "movie.thp", movie.bytes, size);
    char reason[256];
    *ok = thp_movie_check((c.root + "/movie.thp").c_str(), size, reason, sizeof reason) != 0;
    return reason;
}

// The steps build on each other: a mod is addressed by its position in the current list, which
// mods_move changes, and edits go to the settings until mods_apply installs them.
void mods_page(SelftestModsContext& c) {
    SelftestReporter& r = *c.report;
    char error[200];
    settings_set_from_text("mods.dir", (c.root + "/mods").c_str(), SettingSource::CommandLine, error, sizeof error);
    mods_rescan();
    ModInfo info{};
    r.check(mods_count() == 6 && mods_get_info(0, &info) && std::strcmp(info.folder, "alpha") == 0 && info.enabled,
            "menu: the six mods are listed in alphabetical order, enabled");
    r.check(mods_changed() == 1, "menu: nothing installed yet - there is something to apply");
    mods_apply(nullptr, 0);
    ModCounts counts{};
    r.check(mods_changed() == 0 && mods_installed_counts(&counts) && counts.enabled == 6,
            "menu: after Apply nothing is pending and the installed set has six mods");
    r.check(mods_have_file_overrides() == 1, "menu: Apply installed the mods");
    mods_set_enabled(1, false);
    r.check(std::strcmp(settings_get_string("mods.disabled"), "beta") == 0 && mods_get_info(1, &info) && !info.enabled,
            "menu: disabling beta writes mods.disabled");
    r.check(mods_changed() == 1, "menu: the change is pending until it is applied");
    mods_move(0, 1);
    r.check(std::strcmp(settings_get_string("mods.order"), "beta|alpha|caps|gamma|linker|tabber") == 0 &&
                mods_get_info(0, &info) && std::strcmp(info.folder, "beta") == 0,
            "menu: moving alpha down swaps it with beta and writes mods.order");
    mods_move(0, -1);
    r.check(std::strcmp(settings_get_string("mods.order"), "beta|alpha|caps|gamma|linker|tabber") == 0,
            "menu: moving the first mod up does nothing");
    // After the move beta is at position 0, where alpha was at the start.
    mods_set_enabled(0, true);
    r.check(mods_get_info(0, &info) && std::strcmp(info.folder, "beta") == 0 && info.enabled &&
                settings_get_string("mods.disabled")[0] == '\0',
            "menu: enabling beta again (it is at position 0 now) empties mods.disabled");
    // Position 4 is linker in the order written above, so five of the six mods stay enabled.
    mods_set_enabled(4, false);
    mods_apply(nullptr, 0);
    r.check(mods_changed() == 0 && mods_installed_counts(&counts) && counts.enabled == 5 &&
                mods_file_override_size("selftest/whole.bin") == 40,
            "menu: Apply installs the saved state (five mods active, alpha's new file is there)");
    mods_reset_order();
    r.check(settings_get_string("mods.order")[0] == '\0' && mods_get_info(0, &info) &&
                std::strcmp(info.folder, "alpha") == 0,
            "menu: reset load order goes back to alphabetical");
    char conflict[300];
    // Stops at four conflicts; the check needs just one.
    int32_t listed = 0;
    while (listed < 4 && mods_pending_conflict(listed, conflict, sizeof conflict)) ++listed;
    r.check(listed > 0, "menu: the conflicts of the settings are listed");
    // Puts the settings back and uninstalls the set, so later tests do not run with these mods.
    settings_reset("mods.order");
    settings_reset("mods.disabled");
    settings_set_from_text("mods.dir", "", SettingSource::CommandLine, error, sizeof error);
    mods_install(nullptr);
    mods_shutdown();
}

void movies(SelftestModsContext& c) {
    SelftestReporter& r = *c.report;
    bool ok = false;
    movie_reason(c, make_thp(256, true, 128), kMovieBytes, &ok);
    r.check(ok, "movie: a well-formed movie with audio is accepted");
    movie_reason(c, make_thp(256, false, 0), kMovieBytes, &ok);
    r.check(ok, "movie: a well-formed movie without audio is accepted");
    // 20 buffers of 0x100000 bytes need 20 MB. The frames are still 256 bytes, within the stated
    // largest frame, so the refusal comes from the buffers.
    std::string reason = movie_reason(c, make_thp(0x100000, true, 128), kMovieBytes, &ok);
    r.check(!ok && reason.find("arena") != std::string::npos,
            "movie: 20 frame buffers of 1 MB do not fit the arena: refused");
    reason = movie_reason(c, make_thp(128, true, 128), kMovieBytes, &ok);
    r.check(!ok && reason.find("frame 0") != std::string::npos,
            "movie: a frame larger than the header's largest frame is refused");
    // Frame 3 starts at 96 + 3 * 256 = 864 and needs to reach 1120; a file of 992 bytes ends in
    // its middle.
    reason = movie_reason(c, make_thp(256, true, 128), 992, &ok);
    r.check(!ok && reason.find("frame 3") != std::string::npos, "movie: a frame past the end of the file is refused");
    Movie named = make_thp(256, true, 128);
    // 608 is 96 + 2 * 256, the first word of frame 2, which names the size of frame 3. With 512
    // bytes that frame would end at 864 + 512 = 1376, past the file's 1120.
    platform::store_be32(named.bytes + 608, 512);
    reason = movie_reason(c, named, kMovieBytes, &ok);
    r.check(!ok && reason.find("frame 3") != std::string::npos, "movie: a frame size named by the previous frame is checked too");
    // The header allows 256 samples, and the frames now claim 512.
    reason = movie_reason(c, make_thp(256, true, 512), kMovieBytes, &ok);
    r.check(!ok && reason.find("samples") != std::string::npos,
            "movie: audio with more samples than the header's buffers is refused");
    Movie many = make_thp(256, true, 128);
    platform::store_be32(many.bytes + 48, 17);
    movie_reason(c, many, kMovieBytes, &ok);
    r.check(!ok, "movie: more than 16 components is refused");
    Movie magic = make_thp(256, true, 128);
    magic.bytes[0] = 'X';
    movie_reason(c, magic, kMovieBytes, &ok);
    r.check(!ok, "movie: a file without the THP magic is refused");

    // The same pair of cases as above, now through the scan of a mods folder instead of a direct
    // call of the check.
    const Movie bad = make_thp(0x100000, true, 128), good = make_thp(256, true, 128);
    selftest_write_file(c, "movmods/badmovie/files/Movie/qza_opmv.thp", bad.bytes, kMovieBytes);
    selftest_write_file(c, "movmods/goodmovie/files/Movie/qza_opmv.thp", good.bytes, kMovieBytes);
    ModCatalog* catalog = mods_scan((c.root + "/movmods").c_str());
    const int32_t bad_mod = selftest_mod_index(catalog, "badmovie");
    const int32_t good_mod = selftest_mod_index(catalog, "goodmovie");
    r.check(bad_mod >= 0 && selftest_mod_has_message(catalog, bad_mod, 2, "refused movie"),
            "movie: the scan refuses a movie whose buffers do not fit");
    // The index is tested too, because a mod that was not found would have no refusal message
    // either.
    r.check(good_mod >= 0 && !selftest_mod_has_message(catalog, good_mod, 2, "refused movie"),
            "movie: the scan keeps a well-formed movie");
    mods_catalog_free(catalog);
}

}  // namespace

void selftest_mods_page_and_movies(SelftestModsContext& c) {
    mods_page(c);
    movies(c);
}
