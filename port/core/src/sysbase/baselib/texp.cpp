// TEV expressions: records, inputs, reference counts, constant placement, the
// compile into stage descriptions and the per-draw constant loads.
// Main thread only.
#include "game/sbl/texp.h"

#include <cstring>

#include "game/sbl/class.h"
#include "game/sbl/gx_trace.h"
#include "game/sbl/memory.h"
#include "game/sbl/mtx.h"
#include "game/sbl/tobj.h"
#include "game/sbl/video.h"
#include "platform/gx/gx.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/texp.cpp";
// A block must be freed with the size it was allocated with, so both sides use these constants.
// The assertions keep the records within them.
constexpr int32_t kTevBlock = 192;
constexpr int32_t kCnstBlock = 32;
constexpr int32_t kDescBlock = 128;
static_assert(sizeof(SBL_TExpTev) <= kTevBlock);
static_assert(sizeof(SBL_TExpCnst) <= kCnstBlock);
static_assert(sizeof(SBL_TevDesc) <= kDescBlock);

// Null and the two marker values are not records: their fields must not be read, and they are
// neither counted nor freed.
bool is_pseudo(const SBL_TExp* e) { return e == nullptr || e == SBL_TEXP_TEX || e == SBL_TEXP_RAS; }

void require_tev(const SBL_TExp* texp) {
    SBL_ASSERT(kFile, texp);
    SBL_ASSERT(kFile, SBL_TExpGetType(texp) == SBL_TE_TEV);
}

// Swap table a selection needs: RGB table 0, R/G/B tables 1-3, A none.
uint8_t swap_of(uint8_t sel) { return sel == SBL_TE_A ? SBL_TE_UNDEF : static_cast<uint8_t>(sel - 1); }

void set_zero(SBL_TExpInput* in, uint8_t arg) {
    in->type = SBL_TE_ZERO;
    in->sel = SBL_TE_0;
    in->arg = arg;
    in->exp = nullptr;
}

// An alpha op in this range keeps the colour half of its stage alive in to_desc, even when nobody
// reads the colour.
bool is_comparison(uint8_t op) { return op >= 8 && op <= 13; }

}  // namespace

uint8_t SBL_TExpGetType(const SBL_TExp* texp) {
    if (texp == nullptr) return SBL_TE_ZERO;
    if (texp == SBL_TEXP_TEX) return SBL_TE_TEX;
    if (texp == SBL_TEXP_RAS) return SBL_TE_RAS;
    return static_cast<uint8_t>(texp->type);
}

SBL_TExp* SBL_TExpNewTev(SBL_TExp** texp_list) {
    SBL_ASSERT(kFile, texp_list);
    SBL_TExp** const list = texp_list;
    auto* texp = static_cast<SBL_TExp*>(SBL_SizeClassAlloc(kTevBlock));
    SBL_ASSERT(kFile, texp);
    // 0xFF marks selections, operations and arguments as unset, which later tests rely on. Counts,
    // links and pointers need real values and are set below.
    std::memset(texp, 0xFF, sizeof(SBL_TExpTev));
    SBL_TExpTev& t = texp->tev;
    t.type = SBL_TE_TEV;
    t.next = *list;
    t.c_ref = 0;
    t.a_ref = 0;
    for (int i = 0; i < 4; ++i) {
        t.c_in[i].exp = nullptr;
        t.a_in[i].exp = nullptr;
    }
    t.tex = nullptr;
    *list = texp;
    return texp;
}

// Uses of the same address and component share one record, and so one register. The address is
// compared, not the value behind it, and it is kept: the data must live as long as
// SBL_TExpSetupConstants reads it. Component SBL_TE_0 yields null, which the input setters treat
// as zero.
SBL_TExp* SBL_TExpNewConst(const void* val, uint8_t comp, uint8_t type, SBL_TExp** list) {
    SBL_ASSERT(kFile, list);
    if (comp == SBL_TE_0) return nullptr;
    // The walk crosses stage records too, so next must lie at the same place in both kinds of
    // record.
    for (SBL_TExp* texp = *list; texp != nullptr; texp = texp->cnst.next) {
        if (texp->type == SBL_TE_CNST && texp->cnst.val == val && texp->cnst.comp == comp) {
            SBL_ASSERT(kFile, texp->cnst.ctype == type);
            return texp;
        }
    }
    auto* texp = static_cast<SBL_TExp*>(SBL_SizeClassAlloc(kCnstBlock));
    SBL_ASSERT(kFile, texp);
    std::memset(texp, 0, sizeof(SBL_TExpCnst));
    texp->cnst.type = SBL_TE_CNST;
    texp->cnst.next = *list;
    texp->cnst.val = val;
    texp->cnst.comp = comp;
    texp->cnst.ctype = type;
    texp->cnst.reg = 255;
    texp->cnst.idx = 255;
    *list = texp;
    return texp;
}

void SBL_TExpSetStageOrder(SBL_TExp* texp, SBL_TObj* tobj, uint8_t chan) {
    require_tev(texp);
    texp->tev.tex = tobj;
    texp->tev.chan = chan;
}

void SBL_TExpSetColorOp(SBL_TExp* texp, uint8_t op, uint8_t bias, uint8_t scale, bool clamp) {
    require_tev(texp);
    SBL_TExpTev& t = texp->tev;
    t.c_op = op;
    t.c_bias = op <= 1 ? bias : 0;
    t.c_scale = op <= 1 ? scale : 0;
    t.c_clamp = clamp ? 1 : 0;
}

void SBL_TExpSetAlphaOp(SBL_TExp* texp, uint8_t op, uint8_t bias, uint8_t scale, bool clamp) {
    require_tev(texp);
    SBL_TExpTev& t = texp->tev;
    t.a_op = op;
    t.a_bias = op <= 1 ? bias : 0;
    t.a_scale = op <= 1 ? scale : 0;
    t.a_clamp = clamp ? 1 : 0;
}

// Sets one input and moves the reference along. Zero and fixed fractions need no source, so exp is
// dropped for them. Otherwise a stage or constant gains a reference, while texture and raster
// become hardware arguments at once. Set the operations of a stage before passing it as exp,
// because its clamp flag is checked here.
void SBL_TExpSetColorInput(SBL_TExp* texp, uint8_t sel, SBL_TExp* exp, int idx) {
    require_tev(texp);
    SBL_TExpTev* tev = &texp->tev;
    SBL_TExpInput* in = &tev->c_in[idx];
    SBL_TExp* const old_exp = in->exp;
    const uint8_t old_sel = in->sel;
    *in = {SBL_TExpGetType(exp), sel, 255, exp};
    static const uint8_t kKonstOfFraction[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 6, 5, 0, 3, 2, 1};
    if (sel == SBL_TE_0) {
        set_zero(in, 15);
    } else if (sel == SBL_TE_1) {
        *in = {SBL_TE_IMM, sel, 12, nullptr};
    } else if (sel == SBL_TE_4_8) {
        *in = {SBL_TE_IMM, sel, 13, nullptr};
    } else if (sel >= SBL_TE_1_8 && sel <= SBL_TE_7_8) {
        *in = {SBL_TE_KONST, sel, 14, nullptr};
        // SBL_TE_4_8 was handled above as a direct argument and does not use up the stage's konst
        // selection; the fractions that get here do.
        const uint8_t ksel = kKonstOfFraction[sel];
        // Two inputs may share one fraction, but the colour half has a single konst selection, so
        // two different ones cannot be expressed.
        if (tev->kcsel != SBL_TE_UNDEF && tev->kcsel != ksel) SBL_Panic(kFile, __LINE__, "tev can't select multiple konst input.\n");
        tev->kcsel = ksel;
    } else {
        switch (SBL_TExpGetType(exp)) {
            case SBL_TE_ZERO:
                set_zero(in, 15);
                break;
            case SBL_TE_TEV:
                SBL_ASSERT(kFile, sel == SBL_TE_RGB || sel == SBL_TE_A);
                // The hardware reads a, b and c as 8-bit unsigned values, so a result fed there
                // must be clamped; d accepts the wider signed range.
                SBL_ASSERT(kFile, idx == 3 || sel != SBL_TE_RGB || exp->tev.c_clamp);
                SBL_ASSERT(kFile, idx == 3 || sel != SBL_TE_A || exp->tev.a_clamp);
                SBL_TExpRef(exp, sel);
                break;
            case SBL_TE_TEX:
            case SBL_TE_RAS: {
                if (sel < SBL_TE_RGB || sel > SBL_TE_A) SBL_AssertFailed(kFile, __LINE__, "0");
                const bool tex = SBL_TExpGetType(exp) == SBL_TE_TEX;
                in->arg = static_cast<uint8_t>((tex ? 8 : 10) + (sel == SBL_TE_A ? 1 : 0));
                const uint8_t swap = swap_of(sel);
                if (swap != SBL_TE_UNDEF) {
                    if (tex) {
                        // A stage has one swap table for texture and one for raster, fixed by the
                        // first selection that needs it. Red and green of a texture therefore
                        // cannot meet in one stage's colour inputs, while alpha needs no table and
                        // goes with either.
                        if (tev->tex_swap == SBL_TE_UNDEF) tev->tex_swap = swap;
                        SBL_ASSERT(kFile, swap == SBL_TE_UNDEF || tev->tex_swap == swap);
                    } else {
                        if (tev->ras_swap == SBL_TE_UNDEF) tev->ras_swap = swap;
                        SBL_ASSERT(kFile, swap == SBL_TE_UNDEF || tev->ras_swap == swap);
                    }
                }
                break;
            }
            case SBL_TE_CNST:
                in->sel = exp->cnst.comp;
                SBL_TExpRef(exp, sel);
                break;
            default:
                SBL_AssertFailed(kFile, __LINE__, "0");
        }
    }
    // The old source is released last. If the same expression is set again, its count rises before
    // it falls and does not pass through zero, which would strip its inputs.
    SBL_TExpUnref(old_exp, old_sel);
}

void SBL_TExpSetAlphaInput(SBL_TExp* texp, uint8_t sel, SBL_TExp* exp, int idx) {
    require_tev(texp);
    SBL_TExpTev* tev = &texp->tev;
    SBL_TExpInput* in = &tev->a_in[idx];
    SBL_TExp* const old_exp = in->exp;
    const uint8_t old_sel = in->sel;
    *in = {SBL_TExpGetType(exp), sel, 255, exp};
    if (sel >= SBL_TE_1 && sel <= SBL_TE_7_8) {
        *in = {SBL_TE_KONST, sel, 6, nullptr};
        // A selector of 15 gives 1. The alpha half also has a single konst selection, so a second
        // fraction must match the first.
        const uint8_t ksel = sel == SBL_TE_1 ? 0 : static_cast<uint8_t>(16 - sel);
        if (tev->kasel != SBL_TE_UNDEF) SBL_ASSERT(kFile, tev->kasel == ksel);
        tev->kasel = ksel;
    } else if (sel == SBL_TE_0) {
        set_zero(in, 7);
    } else {
        switch (SBL_TExpGetType(exp)) {
            case SBL_TE_ZERO:
                set_zero(in, 7);
                break;
            case SBL_TE_TEV:
                SBL_ASSERT(kFile, sel == SBL_TE_A);
                SBL_ASSERT(kFile, idx == 3 || exp->tev.a_clamp);
                SBL_TExpRef(exp, sel);
                break;
            case SBL_TE_TEX:
                in->sel = SBL_TE_A;
                in->arg = 4;
                break;
            case SBL_TE_RAS:
                in->sel = SBL_TE_A;
                in->arg = 5;
                break;
            case SBL_TE_CNST:
                SBL_ASSERT(kFile, sel == SBL_TE_A || sel == SBL_TE_X);
                SBL_ASSERT(kFile, exp->cnst.comp == SBL_TE_X);
                in->sel = SBL_TE_X;
                SBL_TExpRef(exp, sel);
                break;
            default:
                SBL_AssertFailed(kFile, __LINE__, "0");
        }
    }
    SBL_TExpUnref(old_exp, old_sel);
}

void SBL_TExpSetColorIn(SBL_TExp* texp, uint8_t sa, SBL_TExp* ea, uint8_t sb, SBL_TExp* eb, uint8_t sc, SBL_TExp* ec,
                        uint8_t sd, SBL_TExp* ed) {
    SBL_TExpSetColorInput(texp, sa, ea, 0);
    SBL_TExpSetColorInput(texp, sb, eb, 1);
    SBL_TExpSetColorInput(texp, sc, ec, 2);
    SBL_TExpSetColorInput(texp, sd, ed, 3);
}

void SBL_TExpSetAlphaIn(SBL_TExp* texp, uint8_t sa, SBL_TExp* ea, uint8_t sb, SBL_TExp* eb, uint8_t sc, SBL_TExp* ec,
                        uint8_t sd, SBL_TExp* ed) {
    SBL_TExpSetAlphaInput(texp, sa, ea, 0);
    SBL_TExpSetAlphaInput(texp, sb, eb, 1);
    SBL_TExpSetAlphaInput(texp, sc, ec, 2);
    SBL_TExpSetAlphaInput(texp, sd, ed, 3);
}

// Colour and alpha readers of a stage are counted apart, so that the compile can drop a half
// nobody reads. A selector other than SBL_TE_RGB counts as alpha, so a reference must be released
// with the selector it was taken with.
void SBL_TExpRef(SBL_TExp* texp, uint8_t sel) {
    if (is_pseudo(texp)) return;
    if (texp->type == SBL_TE_TEV) {
        if (sel == SBL_TE_RGB) {
            texp->tev.c_ref++;
        } else {
            texp->tev.a_ref++;
        }
    } else if (texp->type == SBL_TE_CNST) {
        texp->cnst.ref++;
    }
}

// Drops one reference, stopping at zero. When neither half of a stage is read any more, its inputs
// are released too, and so on down the graph. The record itself stays in its list until
// SBL_TExpFreeList removes it.
void SBL_TExpUnref(SBL_TExp* texp, uint8_t sel) {
    if (is_pseudo(texp)) return;
    if (texp->type == SBL_TE_CNST) {
        if (texp->cnst.ref > 0) texp->cnst.ref--;
        return;
    }
    if (texp->type != SBL_TE_TEV) return;
    SBL_TExpTev& t = texp->tev;
    if (sel == SBL_TE_RGB) {
        if (t.c_ref > 0) t.c_ref--;
    } else if (t.a_ref > 0) {
        t.a_ref--;
    }
    if (t.c_ref != 0 || t.a_ref != 0) return;
    for (int i = 0; i < 4; ++i) {
        SBL_TExp* e = t.c_in[i].exp;
        const uint8_t s = t.c_in[i].sel;
        // Source and selector are saved first because this overwrites them. Once cleared, the
        // input cannot be released a second time.
        set_zero(&t.c_in[i], 15);
        SBL_TExpUnref(e, s);
    }
    for (int i = 0; i < 4; ++i) {
        SBL_TExp* e = t.a_in[i].exp;
        const uint8_t s = t.a_in[i].sel;
        set_zero(&t.a_in[i], 7);
        SBL_TExpUnref(e, s);
    }
}

void SBL_TExpFree(SBL_TExp* texp) {
    if (is_pseudo(texp)) return;
    SBL_SizeClassFree(texp, texp->type == SBL_TE_TEV ? kTevBlock : kCnstBlock);
}

// The head may change, so callers must take the returned list. Force ignores the counts and does
// not release the inputs: SBL_TExpCompile drops its stage records this way, and the constants they
// read keep their counts and survive the unforced call that follows.
SBL_TExp* SBL_TExpFreeList(SBL_TExp* list, uint8_t type, bool force) {
    if (!force && (type == SBL_TE_ALL || type == SBL_TE_TEV)) {
        for (SBL_TExp* t = list; t != nullptr; t = t->tev.next) {
            if (t->type == SBL_TE_TEV && t->tev.c_ref == 0 && t->tev.a_ref == 0) {
                // Release the inputs of records nobody reads (their counts are already 0).
                t->tev.c_ref = 1;
                SBL_TExpUnref(t, SBL_TE_RGB);
            }
        }
    }
    SBL_TExp* head = nullptr;
    SBL_TExp** link = &head;
    SBL_TExp* t = list;
    while (t != nullptr) {
        SBL_TExp* next = t->tev.next;
        if (t->type != SBL_TE_TEV && t->type != SBL_TE_CNST) SBL_AssertFailed(kFile, __LINE__, "0");
        const bool selected = type == SBL_TE_ALL || t->type == type;
        const bool unused = t->type == SBL_TE_TEV ? (t->tev.c_ref == 0 && t->tev.a_ref == 0) : t->cnst.ref == 0;
        if (selected && (force || unused)) {
            SBL_TExpFree(t);
        } else {
            *link = t;
            link = &t->tev.next;
        }
        t = next;
    }
    *link = nullptr;
    return head;
}

namespace {

// Konst selection of a single value at register k, component c (3 alpha).
uint8_t konst_single_sel(int k, int c) { return static_cast<uint8_t>(16 + k + 4 * c); }

// State of one compile. In usage, indices 0-3 are konst registers and 4-7 colour registers; color
// goes up to 3 taken components, alpha is 0 or 1. The flags stay true until a stage writes the
// previous-value register.
struct Compile {
    SBL_TExpRegUsage usage{};
    bool no_prev_color = true;
    bool no_prev_alpha = true;
};

// A constant in konst: true when placed (input and record updated). A place the
// record's single konst selection cannot reach is left free.
bool konst_color(Compile& cc, SBL_TExpTev& t, SBL_TExpInput& in, bool alpha_part) {
    SBL_TExpCnst& c = in.exp->cnst;
    uint8_t& record_sel = alpha_part ? t.kasel : t.kcsel;
    auto selectable = [&](uint8_t sel) { return record_sel == SBL_TE_UNDEF || record_sel == sel; };
    uint8_t sel = 255;
    // A shared constant keeps its first place. One already in a colour register is left to
    // register_color.
    if (c.reg != 255) {
        if (c.reg > 3) return false;
        sel = c.comp == SBL_TE_RGB ? static_cast<uint8_t>(12 + c.reg) : konst_single_sel(c.reg, c.idx);
        if (!selectable(sel)) return false;
    } else if (c.comp == SBL_TE_RGB) {
        if (alpha_part) return false;
        for (int k = 0; k < 4 && sel == 255; ++k) {
            if (cc.usage.color[k] == 0 && selectable(static_cast<uint8_t>(12 + k))) {
                cc.usage.color[k] = 3;
                c.reg = static_cast<uint8_t>(k);
                c.idx = 0;
                sel = static_cast<uint8_t>(12 + k);
            }
        }
    } else {
        // Single values try the alpha components first, which leaves the RGB triples whole.
        // Register 0's alpha is not handed out here.
        for (int k = 1; k < 4 && sel == 255; ++k) {
            if (cc.usage.alpha[k] == 0 && selectable(konst_single_sel(k, 3))) {
                cc.usage.alpha[k] = 1;
                c.reg = static_cast<uint8_t>(k);
                c.idx = 3;
                sel = konst_single_sel(k, 3);
            }
        }
        for (int k = 0; k < 4 && sel == 255; ++k) {
            // Next come loose colour components. With color[0] at 1, the value takes component 1
            // of register 0, selection 16 + 0 + 4 = 20, and the count becomes 2. An RGB constant
            // no longer fits in such a register.
            if (cc.usage.color[k] < 3 && selectable(konst_single_sel(k, cc.usage.color[k]))) {
                const int comp = cc.usage.color[k]++;
                c.reg = static_cast<uint8_t>(k);
                c.idx = static_cast<uint8_t>(comp);
                sel = konst_single_sel(k, comp);
            }
        }
    }
    if (sel == 255) return false;
    record_sel = sel;
    in.type = SBL_TE_KONST;
    in.arg = alpha_part ? 6 : 14;
    return true;
}

// A constant in a colour register or the previous-value register.
bool register_color(Compile& cc, SBL_TExpInput& in, bool alpha_part) {
    SBL_TExpCnst& c = in.exp->cnst;
    static const uint8_t kColorArg[4] = {2, 4, 6, 0};
    static const uint8_t kColorAlphaArg[4] = {3, 5, 7, 1};
    static const uint8_t kAlphaArg[4] = {1, 2, 3, 0};
    const bool whole = c.comp == SBL_TE_RGB;
    int r = -1;
    if (c.reg != 255) {
        if (c.reg < 4) return false;
        r = c.reg - 4;
    } else {
        for (int i = 0; i < 4 && r < 0; ++i) {
            // An RGB constant uses the colour part and a single value the alpha part, so one of
            // each can share a register.
            uint8_t& part = whole ? cc.usage.color[4 + i] : cc.usage.alpha[4 + i];
            if (part == 0) {
                part = whole ? 3 : 1;
                r = i;
            }
        }
        if (r < 0) return false;
        c.reg = static_cast<uint8_t>(4 + r);
        c.idx = whole ? 0 : 3;
    }
    if (whole && alpha_part) return false;
    in.type = SBL_TE_IMM;
    in.arg = alpha_part ? kAlphaArg[r] : (whole ? kColorArg[r] : kColorAlphaArg[r]);
    return true;
}

void place_part(Compile& cc, SBL_TExpTev& t, bool alpha_part) {
    SBL_TExpInput* in = alpha_part ? t.a_in : t.c_in;
    const uint8_t op = alpha_part ? t.a_op : t.c_op;
    const uint8_t bias = alpha_part ? t.a_bias : t.c_bias;
    const uint8_t scale = alpha_part ? t.a_scale : t.c_scale;
    const uint8_t ksel = alpha_part ? t.kasel : t.kcsel;
    // With a and b zero and no bias or scale, the stage just passes on its constant d. Such a
    // stage tries a colour register before konst; others without a konst selection do the reverse.
    const bool pure_pass = ksel == SBL_TE_UNDEF && op == 0 && in[0].sel == SBL_TE_0 && in[1].sel == SBL_TE_0 &&
                           bias == 0 && scale == 0 && in[3].type == SBL_TE_CNST;
    for (int i = 0; i < 4; ++i) {
        if (in[i].type != SBL_TE_CNST) continue;
        bool placed;
        if (pure_pass) {
            placed = register_color(cc, in[i], alpha_part) || konst_color(cc, t, in[i], alpha_part);
        } else if (ksel == SBL_TE_UNDEF) {
            placed = konst_color(cc, t, in[i], alpha_part) || register_color(cc, in[i], alpha_part);
        } else {
            placed = register_color(cc, in[i], alpha_part);
        }
        // A constant that fits in neither place ends in the assertion.
        const int val = placed ? 0 : -1;
        SBL_ASSERT(kFile, val >= 0);
    }
}

// Destination 3 is the previous-value register, number 0 in GX; 0, 1 and 2 become 1, 2 and 3.
uint8_t out_register(uint8_t dst) { return dst == 3 ? 0 : static_cast<uint8_t>(dst + 1); }

// Turns a scheduled record into a stage description. Calls must follow stage order, because cc
// remembers whether an earlier stage wrote the previous-value register. Coordinate and map stay
// 255 until SBL_TExpSetupTev fills them in.
SBL_TevDesc* to_desc(Compile& cc, SBL_TExpTev& t, uint8_t stage) {
    auto* d = static_cast<SBL_TevDesc*>(SBL_SizeClassAlloc(kDescBlock));
    std::memset(d, 0, sizeof(*d));
    d->kind = 1;
    d->stage = stage;
    d->tobj = t.tex;
    d->coord = 255;
    d->map = 255;
    d->chan = t.chan;
    auto zero_undef = [](uint8_t v) { return v == SBL_TE_UNDEF ? uint8_t{0} : v; };
    d->ras_swap = zero_undef(t.ras_swap);
    d->tex_swap = zero_undef(t.tex_swap);
    d->kcsel = zero_undef(t.kcsel);
    d->kasel = zero_undef(t.kasel);
    // An unread colour half passes the previous colour through, or zero when no stage has written
    // one yet. A comparison in the alpha half is the exception and keeps the colour inputs.
    if (t.c_op == SBL_TE_UNDEF || (t.c_ref == 0 && !is_comparison(t.a_op))) {
        d->color_op = 0;
        d->color_a = d->color_b = d->color_c = 15;
        d->color_d = cc.no_prev_color ? 15 : 0;
        cc.no_prev_color = false;
        d->color_out = 0;
    } else {
        SBL_ASSERT(kFile, t.c_dst != SBL_TE_UNDEF);
        auto arg = [](uint8_t a) { return a == 255 ? uint8_t{15} : a; };
        d->color_op = t.c_op;
        d->color_a = arg(t.c_in[0].arg);
        d->color_b = arg(t.c_in[1].arg);
        d->color_c = arg(t.c_in[2].arg);
        d->color_d = arg(t.c_in[3].arg);
        d->color_scale = t.c_scale == 255 ? 0 : t.c_scale;
        d->color_bias = t.c_bias == 255 ? 0 : t.c_bias;
        d->color_clamp = t.c_clamp == 1 ? 1 : 0;
        d->color_out = out_register(t.c_dst);
        if (t.c_dst == 3) cc.no_prev_color = false;
    }
    if (t.a_op == SBL_TE_UNDEF || t.a_ref == 0) {
        d->alpha_op = 0;
        d->alpha_a = d->alpha_b = d->alpha_c = 7;
        d->alpha_d = cc.no_prev_alpha ? 7 : 0;
        cc.no_prev_alpha = false;
        d->alpha_out = 0;
    } else {
        SBL_ASSERT(kFile, t.a_dst != SBL_TE_UNDEF);
        auto arg = [](uint8_t a) { return a == 255 ? uint8_t{7} : a; };
        d->alpha_op = t.a_op;
        d->alpha_a = arg(t.a_in[0].arg);
        d->alpha_b = arg(t.a_in[1].arg);
        d->alpha_c = arg(t.a_in[2].arg);
        d->alpha_d = arg(t.a_in[3].arg);
        d->alpha_scale = t.a_scale == 255 ? 0 : t.a_scale;
        d->alpha_bias = t.a_bias == 255 ? 0 : t.a_bias;
        d->alpha_clamp = t.a_clamp == 1 ? 1 : 0;
        d->alpha_out = out_register(t.a_dst);
        if (t.a_dst == 3) cc.no_prev_alpha = false;
    }
    return d;
}

// The register usage of the scheduled results, in the compile's table (colour registers at 4-7).
void mark_results(Compile& cc, const SBL_TExpRegUsage& scheduled) {
    for (int r = 0; r < 4; ++r) {
        // 3 means fully taken, so no constant is put in a register that carries a stage's result.
        if (scheduled.color[4 + r]) cc.usage.color[4 + r] = 3;
        if (scheduled.alpha[4 + r]) cc.usage.alpha[4 + r] = 1;
    }
}

int schedule(SBL_TExp* root, SBL_TExp** order, Compile& cc) {
    SBL_TExpDag dag[SBL_TEXP_MAX_NUM];
    const int n = SBL_TExpMakeDag(root, dag);
    SBL_TExpRegUsage scheduled{};
    if (!SBL_TExpSchedule(n, dag, order, &scheduled)) SBL_Panic(kFile, __LINE__, "no order of the TEV stages fits the registers.\n");
    mark_results(cc, scheduled);
    return n;
}

}  // namespace

// Compiles the graph under root into stage descriptions and returns their number. Constants are
// placed after the first ordering, when the registers holding stage results are known. Afterwards
// the stage records in texp_list are freed, so root must not be used again, and the list holds
// just the constants that SBL_TExpSetupConstants expects.
int SBL_TExpCompile(SBL_TExp* root, SBL_TevDesc** tevdesc, SBL_TExp** texp_list) {
    SBL_ASSERT(kFile, tevdesc);
    SBL_ASSERT(kFile, texp_list);
    SBL_TExp** const list = texp_list;
    Compile cc;
    // The final result is read as colour and alpha, though no record refers to root. Without these
    // references both halves would count as unread.
    SBL_TExpRef(root, SBL_TE_RGB);
    SBL_TExpRef(root, SBL_TE_A);
    SBL_TExpSimplify(root);
    SBL_TExp* order[SBL_TEXP_MAX_NUM];
    int n = schedule(root, order, cc);
    for (int i = 0; i < n; ++i) {
        SBL_TExpTev& t = order[i]->tev;
        if (t.c_ref > 0) place_part(cc, t, false);
        if (t.a_ref > 0) place_part(cc, t, true);
    }
    // order runs from the last stage to the first, so counting down visits sources before their
    // readers.
    for (int i = n - 1; i >= 0; --i) SBL_TExpForwardConstants(order[i]);
    // Forwarding can change the graph, so the stages are ordered anew.
    n = schedule(root, order, cc);
    *tevdesc = nullptr;
    for (int s = 0; s < n; ++s) {
        if (s >= static_cast<int>(SBL_TEXP_MAX_STAGES)) SBL_AssertFailed(kFile, __LINE__, "0");
        // With n = 3, order[2] becomes stage 0 and order[0] stage 2. Pushing at the head leaves
        // the list in descending stage order.
        SBL_TevDesc* d = to_desc(cc, order[n - 1 - s]->tev, static_cast<uint8_t>(s));
        d->next = *tevdesc;
        *tevdesc = d;
    }
    *list = SBL_TExpFreeList(*list, SBL_TE_TEV, true);
    *list = SBL_TExpFreeList(*list, SBL_TE_CNST, false);
    return n;
}

void SBL_TExpFreeTevDescs(SBL_TevDesc* list) {
    while (list != nullptr) {
        SBL_TevDesc* next = list->next;
        SBL_SizeClassFree(list, kDescBlock);
        list = next;
    }
}

namespace {

// Brings one component to 0-255. Integers saturate, so 300 gives 255; floating values are scaled
// and truncated before the clamp, so 0.5 gives 127 and 1.5 gives 255. A ctype outside 0 to 3 is
// read as double.
uint8_t to_byte(const void* val, uint8_t ctype, int i) {
    switch (ctype) {
        case 0: return static_cast<const uint8_t*>(val)[i];
        case 1: {
            const uint16_t v = static_cast<const uint16_t*>(val)[i];
            return v > 255 ? 255 : static_cast<uint8_t>(v);
        }
        case 2: {
            const uint32_t v = static_cast<const uint32_t*>(val)[i];
            return v > 255 ? 255 : static_cast<uint8_t>(v);
        }
        case 3: {
            const int32_t v = sbl_trunc_int(static_cast<const float*>(val)[i] * 255.0f);
            return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
        default: {
            const int32_t v = sbl_trunc_int(static_cast<const double*>(val)[i] * 255.0);
            return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
}

}  // namespace

// Loads the placed constants. Values are fetched through val at each call, so a changed value
// takes effect without a new compile. Constants sharing a register are gathered first, because GX
// sets all four components in one call.
void SBL_TExpSetupConstants(SBL_TExp* list) {
    GXColor regs[7] = {};
    bool used[7] = {};
    for (SBL_TExp* c = list; c != nullptr; c = c->cnst.next) {
        SBL_ASSERT(kFile, c->type == SBL_TE_CNST);
        const SBL_TExpCnst& k = c->cnst;
        if (k.reg > 6) continue;  // unplaced, or the previous-value register the last stage writes
        uint8_t* bytes = &regs[k.reg].r;
        used[k.reg] = true;
        if (k.comp == SBL_TE_RGB) {
            for (int i = 0; i < 3; ++i) bytes[i] = to_byte(k.val, k.ctype, i);
        } else if (k.reg < 4) {
            bytes[k.idx & 3] = to_byte(k.val, k.ctype, 0);
        } else if (k.idx == 3) {
            bytes[3] = to_byte(k.val, k.ctype, 0);
        } else {
            bytes[0] = bytes[1] = bytes[2] = to_byte(k.val, k.ctype, 0);
        }
    }
    bool any = false;
    for (bool u : used) any = any || u;
    if (!any) return;
    GXFlushPixelControl();
    for (int k = 0; k < 4; ++k) {
        if (!used[k]) continue;
        sbl_gx_trace("GXSetTevKColor k%d  %02x %02x %02x %02x", k, regs[k].r, regs[k].g, regs[k].b, regs[k].a);
        GXSetTevKColor(static_cast<uint32_t>(k), regs[k]);
    }
    for (int r = 0; r < 3; ++r) {
        if (!used[4 + r]) continue;
        const GXColor& c = regs[4 + r];
        sbl_gx_trace("GXSetTevColor reg %d  %02x %02x %02x %02x", r + 1, c.r, c.g, c.b, c.a);
        // Register 0 is the previous value in GX, so the colour registers start at 1.
        GXSetTevColor(static_cast<uint32_t>(r + 1), c);
    }
    SBL_StateInvalidate(0x10);
    GXFlushPixelControl();
}

// Per-draw set-up of a compiled list: constants first, then the stages. The number of stages is
// left pending, to be sent by SBL_FlushNumTevStages.
void SBL_TExpSetupTev(SBL_TevDesc* tevdesc, SBL_TExp* list) {
    SBL_TExpSetupConstants(list);
    for (SBL_TevDesc* d = tevdesc; d != nullptr; d = d->next) {
        // A layer's coordinate and map are assigned anew at each set-up of its material.
        if (d->tobj != nullptr) {
            d->coord = static_cast<uint8_t>(d->tobj->coord);
            d->map = static_cast<uint8_t>(d->tobj->texmap);
        }
        // The returned number is not needed, since the description carries its own stage; the call
        // just raises the pending count.
        SBL_NextTevStage();
        SBL_SetupTevStage(d);
    }
}
