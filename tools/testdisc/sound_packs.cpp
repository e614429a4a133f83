#include "tools/testdisc/sound_packs.h"

#include <cstddef>

#include "platform/base/byte_order.h"

namespace testdisc {

namespace {

constexpr uint32_t kBankHeaderBytes = 24608;
constexpr uint32_t kStreamHeaderBytes = 224;

// Square-wave ADPCM: every frame header selects predictor 0 at scale 11, and the
// nibbles alternate between +7 and -7 every 7 samples.
std::vector<uint8_t> adpcm_data(uint32_t frames, bool silent = false) {
    std::vector<uint8_t> data(size_t{frames} * 8);
    for (uint32_t f = 0; f < frames && !silent; ++f) {
        data[f * 8] = 0x0B;
        for (int i = 1; i < 8; ++i) data[f * 8 + i] = i <= 3 ? 0x77 : (i == 4 ? 0x79 : 0x99);
    }
    return data;
}

void put_entry(uint8_t* p, const PackSound& s, uint32_t data_nibble_start) {
    const uint32_t nibbles = s.frames * 16;
    platform::store_be32(p + 0, s.frames * 14);
    platform::store_be32(p + 4, nibbles);
    platform::store_be32(p + 8, s.rate);
    platform::store_be16(p + 12, s.loop);
    platform::store_be16(p + 14, s.format);
    // A one-shot's loop start is the first sample, so that it parks at the silent block's.
    platform::store_be32(p + 16, s.loop != 0 ? data_nibble_start + 2 : 2);
    platform::store_be32(p + 20, s.declared_end != 0 ? s.declared_end : data_nibble_start + nibbles - 1);  // end
    platform::store_be32(p + 24, data_nibble_start + 2);                // start
    // coefficients, gain, predictor/scale and histories: all zero but the scale
    platform::store_be16(p + 62, 0x0B);
    platform::store_be16(p + 68, 0x0B);
    platform::store_be16(p + 74, s.class_id);
    platform::store_be16(p + 76, s.priority);
    platform::store_be16(p + 78, s.volume);
    platform::store_be16(p + 80, s.pan);
    platform::store_be16(p + 82, s.surround);
}

}  // namespace

std::vector<uint8_t> group_pack(const std::map<int, PackBank>& banks) {
    std::vector<uint8_t> pack(768);
    for (const auto& [id, bank] : banks) {
        while (pack.size() % 32 != 0) pack.push_back(0);
        const size_t at = pack.size();
        platform::store_be32(pack.data() + 4 * id, static_cast<uint32_t>(at));
        std::vector<uint8_t> data;
        std::vector<uint8_t> header(kBankHeaderBytes);
        for (size_t i = 0; i < bank.sounds.size(); ++i) {
            put_entry(header.data() + 32 + 96 * i, bank.sounds[i], static_cast<uint32_t>(data.size() * 2));
            const std::vector<uint8_t> samples = adpcm_data(bank.sounds[i].frames, bank.sounds[i].silent);
            data.insert(data.end(), samples.begin(), samples.end());
        }
        platform::store_be32(header.data(), bank.declared_size != 0 ? bank.declared_size : static_cast<uint32_t>(data.size()));
        platform::store_be32(header.data() + 4, static_cast<uint32_t>(bank.sounds.size()));
        pack.insert(pack.end(), header.begin(), header.end());
        pack.insert(pack.end(), data.begin(), data.end());
    }
    return pack;
}

std::vector<uint8_t> stream_pack(const std::map<int, PackStream>& streams) {
    std::vector<uint8_t> pack(352);
    for (const auto& [id, stream] : streams) {
        while (pack.size() % 32 != 0) pack.push_back(0);
        const size_t at = pack.size();
        platform::store_be32(pack.data() + 4 * id, static_cast<uint32_t>(at));
        std::vector<uint8_t> header(kStreamHeaderBytes);
        platform::store_be32(header.data() + 8, stream.flags);
        put_entry(header.data() + 32, stream.channel, 0);
        put_entry(header.data() + 128, stream.channel, 0);
        pack.insert(pack.end(), header.begin(), header.end());
        const std::vector<uint8_t> samples = adpcm_data(stream.channel.frames);
        pack.insert(pack.end(), samples.begin(), samples.end());
    }
    return pack;
}

std::vector<uint8_t> test_disc_group_pack() {
    PackSound long_one;
    long_one.frames = 2300;  // 32,200 samples
    // The common bank's sounds 0 to 6 (0x9000 to 0x9006): the menu's open, back, decide, toggle, page and
    // cursor. Those past 1 are silent, so that the cursor's moves take voices without being heard.
    PackSound quiet;
    quiet.silent = true;
    PackBank common{{long_one, PackSound{}}};
    common.sounds.resize(7, quiet);
    std::map<int, PackBank> banks = {{188, common}, {0, PackBank{{PackSound{}}}}};
    for (int id : kBattleBanks) banks[id] = PackBank{{PackSound{}}};
    // Every monster's own bank (its id + 1), which a battle loads for each of its monsters.
    for (int id = 1; id <= kMonsterBanks; ++id) banks.emplace(id, PackBank{{PackSound{}}});
    return group_pack(banks);
}

std::vector<uint8_t> test_disc_stream_pack() { return stream_pack({}); }

std::vector<uint8_t> test_disc_jingle_stream_pack() {
    PackStream jingle;
    jingle.channel.loop = 1;
    jingle.channel.frames = kJingleFrames;
    return stream_pack({{2, jingle}, {3, jingle}});
}

}  // namespace testdisc
