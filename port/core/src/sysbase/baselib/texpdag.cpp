// The TEV expression graph: simplification before scheduling, the dependency
// graph of the distinct TEV records, the search for the order that needs the
// fewest registers, and the forwarding of constants after they are placed.
// Main thread only.
#include <bit>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "game/sbl/class.h"
#include "game/sbl/texp.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/texpdag.cpp";

bool is_tev(const SBL_TExpInput& in) { return in.type == SBL_TE_TEV && in.exp != nullptr; }

// ---- Graph ----

void set_depth(SBL_TExp* e, int depth, SBL_TExp** list, int n, int* depths) {
    // Records the longest path from the root, not the shortest. If the root reads A and B, and A
    // also reads B, then B may first get depth 1, but the path through A raises it to 2. Sorting
    // by this value puts each record after all of its readers. A depth that is no improvement ends
    // the recursion early.
    int i = 0;
    while (i < n && list[i] != e) ++i;
    if (i == n || depths[i] >= depth) return;
    depths[i] = depth;
    SBL_TExpTev& t = e->tev;
    for (int k = 0; k < 4; ++k) {
        if (is_tev(t.c_in[k])) set_depth(t.c_in[k].exp, depth + 1, list, n, depths);
        if (is_tev(t.a_in[k])) set_depth(t.a_in[k].exp, depth + 1, list, n, depths);
    }
}

}  // namespace

int SBL_TExpMakeDag(SBL_TExp* root, SBL_TExpDag* dag) {
    SBL_ASSERT(kFile, SBL_TExpGetType(root) == SBL_TE_TEV);
    SBL_TExp* list[SBL_TEXP_MAX_NUM];
    int n = 0;
    list[n++] = root;
    // The list grows while it is being walked, so n is read afresh on each turn and newly found
    // sources get their own inputs scanned. A shared source enters once, which is what keeps the
    // records distinct.
    for (int i = 0; i < n; ++i) {
        SBL_TExpTev& t = list[i]->tev;
        for (int k = 0; k < 8; ++k) {
            const SBL_TExpInput& in = k < 4 ? t.c_in[k] : t.a_in[k - 4];
            if (!is_tev(in)) continue;
            bool listed = false;
            for (int j = 0; j < n && !listed; ++j) listed = list[j] == in.exp;
            if (listed) continue;
            const uint32_t j = static_cast<uint32_t>(n);
            SBL_ASSERT(kFile, j<SBL_TEXP_MAX_NUM);
            list[n++] = in.exp;
        }
    }
    int depths[SBL_TEXP_MAX_NUM];
    // Starts below zero so that the root's depth of 0 counts as an improvement in set_depth and
    // the walk begins.
    for (int i = 0; i < n; ++i) depths[i] = -1;
    set_depth(root, 0, list, n, depths);
    // Stable exchange sort by depth; the root stays first.
    for (int i = 1; i < n; ++i) {
        for (int j = i; j > 0 && depths[j - 1] > depths[j]; --j) {
            std::swap(depths[j - 1], depths[j]);
            std::swap(list[j - 1], list[j]);
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        SBL_TExpDag& node = dag[i];
        node.texp = list[i];
        // The index is also the record's bit number in the 32-bit masks of SBL_TExpSchedule, so it
        // has to stay below 32.
        node.idx = static_cast<uint8_t>(i);
        node.nb_dep = 0;
        node.nb_ref = 0;
    }
    for (int i = n - 1; i >= 0; --i) {
        SBL_TExpDag& node = dag[i];
        SBL_TExpTev& t = list[i]->tev;
        for (int k = 0; k < 8; ++k) {
            const SBL_TExpInput& in = k < 4 ? t.c_in[k] : t.a_in[k - 4];
            if (!is_tev(in)) continue;
            // The search can start at the reader's own position because the depth sort placed
            // every source behind its readers. The assert below would fire if that order were
            // broken.
            int l = i;
            const int num = n;
            while (l < num && list[l] != in.exp) ++l;
            SBL_ASSERT(kFile, l < num);
            bool known = false;
            for (int d = 0; d < node.nb_dep && !known; ++d) known = node.dep[d] == &dag[l];
            // Several inputs reading the same record make a single dependency, so nb_dep and
            // nb_ref count distinct records, not inputs. The per-input counts are c_ref and a_ref
            // in the record itself.
            if (known) continue;
            node.dep[node.nb_dep++] = &dag[l];
            dag[l].nb_ref++;
        }
    }
    return n;
}

namespace {

struct Search {
    int n;
    SBL_TExpDag* dag;
    // Bit j of direct[i] is set when record i reads record j itself; closure[i] also holds what is
    // reached through other records.
    uint32_t direct[SBL_TEXP_MAX_NUM];
    uint32_t closure[SBL_TEXP_MAX_NUM];
    int order[SBL_TEXP_MAX_NUM];
    int best_order[SBL_TEXP_MAX_NUM];
    // An order is accepted only when it scores lower than this, so one that needs five or more
    // registers, colour and alpha together, is never taken and found stays false.
    int best_score = 5;
    bool found = false;
    uint32_t scored = 0;
};

// Registers from the first stage (the end of the order) to the last; -1 for an
// order in which a result finds no free register.
int score(const SBL_TExpDag* dag, const int* order, int n, bool write) {
    // Each entry holds the reads still outstanding for the value in that register; zero means the
    // register is free.
    int color[4] = {}, alpha[4] = {};
    int low_color = 4, low_alpha = 4;
    for (int k = n - 1; k >= 0; --k) {
        SBL_TExpTev& t = dag[order[k]].texp->tev;
        for (int i = 0; i < 8; ++i) {
            const SBL_TExpInput& in = i < 4 ? t.c_in[i] : t.a_in[i - 4];
            if (!is_tev(in)) continue;
            // Sources stand later in the order and this walk runs backwards, so their destinations
            // have already been set by the time a reader looks them up.
            const SBL_TExpTev& src = in.exp->tev;
            if (i < 4 && in.sel == SBL_TE_RGB) {
                // Reads are taken off before the destination is chosen, so a stage may write its
                // result into the register that it is the last to read. Allocating first would
                // cost an extra register.
                if (src.c_dst < 4) color[src.c_dst]--;
            } else if (src.a_dst < 4) {
                alpha[src.a_dst]--;
            }
        }
        uint8_t c_dst = SBL_TE_UNDEF, a_dst = SBL_TE_UNDEF;
        if (t.c_ref > 0) {
            // Registers are tried from 3 downwards, so the lowest one reached tells how many were
            // needed.
            for (int r = 3; r >= 0 && c_dst == SBL_TE_UNDEF; --r) {
                if (color[r] == 0) {
                    // The register stays busy until as many inputs have read it as the reference
                    // count says. A count that is too high would hold it to the end of the walk.
                    color[r] = static_cast<uint8_t>(t.c_ref);
                    c_dst = static_cast<uint8_t>(r);
                }
            }
            if (c_dst == SBL_TE_UNDEF) return -1;
            if (c_dst < low_color) low_color = c_dst;
        }
        if (t.a_ref > 0) {
            for (int r = 3; r >= 0 && a_dst == SBL_TE_UNDEF; --r) {
                if (alpha[r] == 0) {
                    alpha[r] = static_cast<uint8_t>(t.a_ref);
                    a_dst = static_cast<uint8_t>(r);
                }
            }
            if (a_dst == SBL_TE_UNDEF) return -1;
            if (a_dst < low_alpha) low_alpha = a_dst;
        }
        // Scoring writes the destinations so that later inputs can find their sources.
        t.c_dst = c_dst;
        t.a_dst = a_dst;
    }
    (void)write;
    // This is (4 - low_color) + (4 - low_alpha). With colour registers 3 and 2 and alpha register
    // 3 in use it gives 8 - 2 - 3 = 3. A kind that was never written keeps its 4 and adds nothing.
    return 8 - low_color - low_alpha;
}

// Extends the order from the readers towards the sources, trying each ready record in turn. The
// candidate set is passed by value, so every branch has its own, while s.order is shared and
// simply overwritten from the current depth on.
void place(Search& s, int depth, uint32_t candidates, int x) {
    // The search ends at the scoring limit, or as soon as an order needs just two registers, such
    // as one colour and one alpha. The result is therefore the best order seen, which need not be
    // the best possible.
    if (s.scored >= kSblTExpMaxOrdersScored || s.best_score == 2) return;
    for (;;) {
        s.order[depth++] = x;
        candidates &= ~(1u << x);
        candidates |= s.direct[x];
        uint32_t needed = 0;
        // A candidate that another candidate still depends on must wait, since it has to stand
        // behind all its readers. It is dropped here and comes back through direct[x] when a
        // reader is placed. This also ensures that no record is placed twice.
        for (uint32_t a = candidates; a != 0; a &= a - 1) needed |= s.closure[std::countr_zero(a)];
        candidates &= ~needed;
        // When x reads a single record and that record is ready, it goes next without trying
        // alternatives, so a plain chain costs no branching.
        if (std::popcount(s.direct[x]) == 1 && (candidates & s.direct[x])) {
            x = std::countr_zero(s.direct[x]);
            continue;
        }
        break;
    }
    if (depth == s.n) {
        ++s.scored;
        const int sc = score(s.dag, s.order, s.n, false);
        if (sc >= 0 && sc < s.best_score) {
            s.best_score = sc;
            s.found = true;
            std::memcpy(s.best_order, s.order, sizeof(int) * static_cast<size_t>(s.n));
        }
        return;
    }
    for (uint32_t a = candidates; a != 0; a &= a - 1) place(s, depth, candidates, std::countr_zero(a));
}

}  // namespace

bool SBL_TExpSchedule(int n, SBL_TExpDag* dag, SBL_TExp** list, SBL_TExpRegUsage* usage) {
    Search s;
    s.n = n;
    s.dag = dag;
    for (int i = 0; i < n; ++i) {
        // Relies on dag[i].idx being i, as SBL_TExpMakeDag leaves it.
        s.direct[i] = 0;
        for (int d = 0; d < dag[i].nb_dep; ++d) s.direct[i] |= 1u << dag[i].dep[d]->idx;
        s.closure[i] = s.direct[i];
    }
    // Repeats until no set grows. If 0 reads 1 and 1 reads 2, closure[0] starts as {1} and becomes
    // {1, 2}.
    for (bool changed = true; changed;) {
        changed = false;
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k) {
                if ((s.closure[k] & (1u << j)) && (s.closure[k] | s.closure[j]) != s.closure[k]) {
                    s.closure[k] |= s.closure[j];
                    changed = true;
                }
            }
        }
    }
    // Index 0 is the root, so the finished order begins with the last stage and list[0] is the
    // root.
    place(s, 0, 0, 0);
    // On failure list and usage are untouched, but the destinations in the records hold whatever
    // the last scored order left there.
    if (!s.found) return false;
    // Every scoring overwrites c_dst and a_dst, and the last order tried need not be the best one.
    // Scoring the best again restores its destinations before the arguments below are derived from
    // them.
    score(dag, s.best_order, n, true);
    // Indexed by destination register. Register 1 gives argument 4 for its colour and 5 for its
    // alpha; register 3, the first one handed out, gives 0 and 1.
    static const uint8_t kColorRgbArg[4] = {2, 4, 6, 0};
    static const uint8_t kColorAlphaArg[4] = {3, 5, 7, 1};
    static const uint8_t kAlphaArg[4] = {1, 2, 3, 0};
    for (int k = 0; k < n; ++k) {
        SBL_TExp* e = dag[s.best_order[k]].texp;
        list[k] = e;
        SBL_TExpTev& t = e->tev;
        if (t.c_dst != SBL_TE_UNDEF) {
            // Only entries of registers that are written get set; the others keep what the caller
            // put there.
            usage->color[4 + t.c_dst] = 3;
            for (SBL_TExpInput& in : t.c_in) {
                if (!is_tev(in)) continue;
                const SBL_TExpTev& src = in.exp->tev;
                in.arg = in.sel == SBL_TE_RGB ? kColorRgbArg[src.c_dst & 3] : kColorAlphaArg[src.a_dst & 3];
            }
        }
        if (t.a_dst != SBL_TE_UNDEF) {
            usage->alpha[4 + t.a_dst] = 1;
            for (SBL_TExpInput& in : t.a_in) {
                if (is_tev(in)) in.arg = kAlphaArg[in.exp->tev.a_dst & 3];
            }
        }
    }
    return true;
}

// ---- Simplification ----

namespace {

constexpr uint8_t kUndef = SBL_TE_UNDEF;

bool is_zero(const SBL_TExpInput& in) { return in.sel == SBL_TE_0; }
bool is_one(const SBL_TExpInput& in) { return in.sel == SBL_TE_1; }
SBL_TExpInput zero_input() { return {SBL_TE_ZERO, SBL_TE_0, 255, nullptr}; }

// The colour or alpha part of a record seen alike.
struct Part {
    // Held by reference, so a Part can be passed by value and still change the record.
    SBL_TExpTev& t;
    bool alpha;
    uint32_t& ref() { return alpha ? t.a_ref : t.c_ref; }
    uint8_t& op() { return alpha ? t.a_op : t.c_op; }
    uint8_t& clamp() { return alpha ? t.a_clamp : t.c_clamp; }
    uint8_t& bias() { return alpha ? t.a_bias : t.c_bias; }
    uint8_t& scale() { return alpha ? t.a_scale : t.c_scale; }
    uint8_t& range() { return alpha ? t.a_range : t.c_range; }
    SBL_TExpInput* in() { return alpha ? t.a_in : t.c_in; }
    uint8_t self_sel() const { return alpha ? SBL_TE_A : SBL_TE_RGB; }
};

// Parts whose last reader went away during the simplification so far. A part
// left unread must be simplified again when an input next reaches its record,
// however often that record was simplified before, so that it drops its inputs.
uint32_t g_parts_unread = 0;

void unref(SBL_TExp* e, uint8_t sel) {
    SBL_TExpUnref(e, sel);
    if (SBL_TExpGetType(e) != SBL_TE_TEV) return;
    if ((sel == SBL_TE_RGB ? e->tev.c_ref : e->tev.a_ref) == 0) ++g_parts_unread;
}

void release(SBL_TExpInput& in) {
    // The expression and selector are saved first because clearing the input wipes them, and the
    // input no longer points at the record when its count drops.
    SBL_TExp* e = in.exp;
    const uint8_t sel = in.sel;
    in = zero_input();
    unref(e, sel);
}

bool release_if_set(SBL_TExpInput& in) {
    // Reporting false for an input that is already empty lets the loops that repeat until nothing
    // changes come to an end.
    if (is_zero(in) && in.exp == nullptr) return false;
    release(in);
    return true;
}

void take(SBL_TExpInput& dst, const SBL_TExpInput& src) {
    // The new reference is taken before the old one is dropped. src often lies inside the very
    // record that dst reads, and may be held only through it, so src is also copied before the
    // unref.
    SBL_TExpRef(src.exp, src.sel);
    SBL_TExpInput old = dst;
    dst = src;
    unref(old.exp, old.sel);
}

bool pass_through(Part p) {
    // With a and b zero the blend is zero whatever c holds, so the result is just d. The clamp is
    // not tested here; callers that care must look at it.
    return p.op() == 0 && is_zero(p.in()[0]) && is_zero(p.in()[1]) && (p.bias() == 0 || p.bias() == kUndef) &&
           (p.scale() == 0 || p.scale() == kUndef);
}

// An undefined setting matches anything, because adopt_stage can later fill it from the other
// record.
bool agree(uint8_t a, uint8_t b) { return a == kUndef || b == kUndef || a == b; }
bool agree_tex(const SBL_TObj* a, const SBL_TObj* b) { return a == nullptr || b == nullptr || a == b; }

void adopt_stage(SBL_TExpTev& parent, const SBL_TExpTev& child) {
    if (parent.tex == nullptr) parent.tex = child.tex;
    if (parent.chan == kUndef) parent.chan = child.chan;
    if (parent.tex_swap == kUndef) parent.tex_swap = child.tex_swap;
    if (parent.ras_swap == kUndef) parent.ras_swap = child.ras_swap;
}

// Whether an input may take over a pass-through source's d.
bool can_bypass(SBL_TExpTev& t, Part src, int i, bool alpha) {
    SBL_TExpInput& d = src.in()[3];
    switch (d.type) {
        case SBL_TE_TEV:
            // Range 1 marks a value that may leave 0 to 1. If the source clamps such a value,
            // reading its d directly from the d input would lose that clamp.
            return !(i == 3 && src.clamp() == 1 && src.range() == 1);
        case SBL_TE_ZERO:
        case SBL_TE_IMM:
            return true;
        case SBL_TE_TEX:
            if (!agree_tex(t.tex, src.t.tex)) return false;
            if (!alpha && !agree(t.tex_swap, src.t.tex_swap)) return false;
            if (t.tex == nullptr) t.tex = src.t.tex;
            if (!alpha && t.tex_swap == kUndef) t.tex_swap = src.t.tex_swap;
            return true;
        case SBL_TE_RAS:
            if (!agree(t.chan, src.t.chan)) return false;
            if (!alpha && !agree(t.ras_swap, src.t.ras_swap)) return false;
            if (t.chan == kUndef) t.chan = src.t.chan;
            if (!alpha && t.ras_swap == kUndef) t.ras_swap = src.t.ras_swap;
            return true;
        default:
            return false;
    }
}

// Records already simplified in this pass, each with the count of unread parts
// when it was: a source read by several inputs is simplified again only once a
// part somewhere has lost its last reader, so a graph with shared sources does
// not take exponential time.
using Visited = std::unordered_map<const SBL_TExp*, uint32_t>;
bool simplify(SBL_TExp* texp, Visited& visited);

bool input_pass(SBL_TExpTev& t, Visited& visited) {
    bool changed = false;
    for (int alpha = 0; alpha < 2; ++alpha) {
        SBL_TExpInput* ins = alpha ? t.a_in : t.c_in;
        for (int i = 0; i < 4; ++i) {
            SBL_TExpInput& in = ins[i];
            if (!is_tev(in)) continue;
            SBL_TExp* src = in.exp;
            // The source comes first because the tests below need its final operation, inputs and
            // range flag.
            simplify(src, visited);
            const bool reads_alpha = alpha || in.sel != SBL_TE_RGB;
            Part sp{src->tev, reads_alpha};
            // An undefined operation here stands for a part that yields zero, so the input becomes
            // zero and the reference goes.
            if (sp.op() == kUndef) {
                release(in);
                changed = true;
            } else if ((alpha || in.sel == SBL_TE_RGB) && pass_through(sp) && can_bypass(t, sp, i, reads_alpha)) {
                // A colour input that reads a stage's alpha keeps the stage: its d
                // is an alpha-kind value that would read as a colour here.
                take(in, sp.in()[3]);
                changed = true;
            }
        }
    }
    return changed;
}

bool has_kind(const SBL_TExpTev& t, uint8_t kind) {
    for (int i = 0; i < 4; ++i) {
        if (t.c_in[i].type == kind || t.a_in[i].type == kind) return true;
    }
    return false;
}

void move(SBL_TExpInput& from, SBL_TExpInput& to) {
    // The reference moves along with the input and no count changes. The target must hold no
    // reference of its own, or that one would be lost.
    to = from;
    from = zero_input();
}

bool part_rules(Part p) {
    bool changed = false;
    uint8_t& op = p.op();
    SBL_TExpInput* in = p.in();
    if (op == kUndef) return false;
    if (p.ref() == 0) {
        op = kUndef;
        // Dropping these inputs may leave their sources unread in turn; unref counts that, so they
        // are simplified again when next reached.
        for (int i = 0; i < 4; ++i) release_if_set(in[i]);
        return true;
    }
    if (op <= 1) {
        if (is_zero(in[2])) {
            // With c zero the blend (1 - c) * a + c * b is just a, so b has no effect.
            changed |= release_if_set(in[1]);
            if (op == 0 && is_zero(in[3])) {
                if (!is_zero(in[0])) {
                    move(in[0], in[3]);
                    changed = true;
                }
                // The colour is clamped from here on, also when a was zero already.
                if (!p.alpha && p.clamp() != 1) {
                    p.clamp() = 1;
                    changed = true;
                }
            }
        }
        if (is_one(in[2])) {
            // With c one the blend is just b. If d is zero too and the part adds, b moves to d and
            // the part becomes a pass-through that its readers can skip.
            changed |= release_if_set(in[0]);
            if (op == 0 && is_zero(in[3])) {
                move(in[1], in[3]);
                in[2] = zero_input();
                changed = true;
            }
        }
        // With a zero and b one the blend equals c. Moving c into a and clearing the others gives
        // the same value, which the next round may then move on to d.
        if (!p.alpha && is_zero(in[0]) && is_one(in[1])) {
            move(in[2], in[0]);
            in[1] = zero_input();
            changed = true;
        }
        // Nothing is left to output, so the part is marked undefined and input_pass turns the
        // inputs that read it into zero. For colour a bias still makes a value, so it prevents
        // this.
        if (is_zero(in[0]) && is_zero(in[1]) && is_zero(in[3]) && (p.alpha || p.bias() == 0 || p.bias() == kUndef)) {
            op = kUndef;
            if (!p.alpha) release_if_set(in[2]);
            changed = true;
        }
        return changed;
    }
    // Operations above 1 are comparisons that add c to d when a and b pass the test: even ones
    // test for greater, odd ones for equal. With c zero the outcome does not matter.
    const bool greater = (op % 2) == 0;
    if (is_zero(in[2])) {
        op = 0;
        release_if_set(in[0]);
        release_if_set(in[1]);
        return true;
    }
    // Alpha comparisons below 14 test the colour inputs a and b, so the alpha part's own a and b
    // decide nothing here.
    if (p.alpha && op < 14) return false;
    // Zero is never greater than b, so only d remains.
    if (greater && is_zero(in[0])) {
        op = 0;
        release_if_set(in[1]);
        release_if_set(in[2]);
        return true;
    }
    // Zero equals zero, so c is always added. As an addition with c moved into a, the part yields
    // the same c + d.
    if (!greater && is_zero(in[0]) && is_zero(in[1])) {
        op = 0;
        move(in[2], in[0]);
        return true;
    }
    return false;
}

bool op_rules(SBL_TExpTev& t) {
    bool any = false;
    for (bool changed = true; changed;) {
        changed = false;
        // Checked on each round, since a rule may have removed the last input that read the
        // texture or channel. Clearing the setting lets the record merge with one that uses a
        // different texture or channel.
        if (!has_kind(t, SBL_TE_TEX)) {
            t.tex = nullptr;
            t.tex_swap = kUndef;
        }
        if (!has_kind(t, SBL_TE_RAS)) {
            t.chan = kUndef;
            t.ras_swap = kUndef;
        }
        const uint8_t aop = t.a_op;
        // For the other alpha operations the colour inputs a and b feed the alpha comparison, so
        // the colour rules must not remove them.
        if (aop <= 1 || aop == 14 || aop == 15 || aop == kUndef) changed |= part_rules(Part{t, false});
        if (t.a_op != kUndef) changed |= part_rules(Part{t, true});
        any |= changed;
    }
    return any;
}

int scale_twice(uint8_t s) {
    // Twice the factor of each scale code, 1, 2, 4 and a half, so that the half stays a whole
    // number.
    static const int kTwice[4] = {2, 4, 8, 1};
    return kTwice[s & 3];
}
bool combine_scale(uint8_t a, uint8_t b, uint8_t* out) {
    // Codes 1 and 3, doubling and halving, give 4 * 1 / 2 = 2, which is code 0. Two fourfold
    // scales give 32, which no code can express, so the merge is refused.
    const int twice = scale_twice(a) * scale_twice(b) / 2;
    switch (twice) {
        case 1: *out = 3; return scale_twice(a) * scale_twice(b) == 2;
        case 2: *out = 0; return true;
        case 4: *out = 1; return true;
        case 8: *out = 2; return true;
        default: return false;
    }
}
int bias_steps(uint8_t b) { return b == 1 ? 1 : (b == 2 ? -1 : 0); }
bool bias_of(int steps, uint8_t* out) {
    // Two positive biases add up to 2 steps, which no code can express.
    if (steps < -1 || steps > 1) return false;
    *out = steps == 1 ? 1 : (steps == -1 ? 2 : 0);
    return true;
}

bool uses_constants(const SBL_TExpInput* in, int skip) {
    for (int i = 0; i < 4; ++i) {
        if (i != skip && in[i].type == SBL_TE_CNST) return true;
    }
    return false;
}

bool qualifies(Part parent, Part child, int via) {
    if (!agree_tex(parent.t.tex, child.t.tex) || !agree(parent.t.chan, child.t.chan)) return false;
    // Refused when both parts read a constant, even the same one. The input named by via is left
    // out because the merge replaces it.
    return !(uses_constants(parent.in(), via) && uses_constants(child.in(), -1));
}

// The child part an input reads, when it reads a TEV record's matching part.
SBL_TExp* child_of(Part p, const SBL_TExpInput& in) {
    if (!is_tev(in)) return nullptr;
    if (!p.alpha && in.sel != SBL_TE_RGB) return nullptr;
    return in.exp;
}

bool fold_through_a(Part p) {
    uint8_t& op = p.op();
    SBL_TExpInput* in = p.in();
    // With c zero the parent is d plus or minus a, so a child without a d of its own can supply
    // its a, b and c in place of the parent's a.
    if (op > 1 || !is_zero(in[2])) return false;
    auto usable = [&](const SBL_TExpInput& x) -> SBL_TExp* {
        SBL_TExp* c = child_of(p, x);
        if (c == nullptr) return nullptr;
        Part cp{c->tev, p.alpha};
        if (cp.range() == 1 || !is_zero(cp.in()[3]) || cp.op() > 1) return nullptr;
        return c;
    };
    SBL_TExp* child = usable(in[0]);
    if (child != nullptr && !qualifies(p, Part{child->tev, p.alpha}, 0)) child = nullptr;
    if (child == nullptr && op == 0) {
        SBL_TExp* c = usable(in[3]);
        // The swap below would carry a's source into d. The range of a source matters only in d,
        // as range_flag shows, so an unclamped out-of-range value must not move there.
        const bool a_out_of_range = is_tev(in[0]) && Part{in[0].exp->tev, p.alpha}.range() == 1 &&
                                    Part{in[0].exp->tev, p.alpha}.clamp() == 0;
        // The alpha part takes a child found this way only when the child reads no constant.
        const bool constants_allowed = !p.alpha || (c != nullptr && !uses_constants(c->tev.a_in, -1));
        if (c != nullptr && !a_out_of_range && constants_allowed && qualifies(p, Part{c->tev, p.alpha}, 3)) {
            // Allowed only for addition, where a + d and d + a are the same. The inputs stay
            // swapped even if a check below refuses the merge.
            std::swap(in[0], in[3]);
            child = c;
        }
    }
    if (child == nullptr) return false;
    Part cp{child->tev, p.alpha};
    uint8_t new_bias, new_scale;
    const bool subtract = op == 1;
    if (cp.scale() == 0) {
        // Subtracting the child also negates its bias: a child bias of +1 step under a subtracting
        // parent with none becomes -1, code 2.
        if (!bias_of((subtract ? -1 : 1) * bias_steps(cp.bias()) + bias_steps(p.bias()), &new_bias)) return false;
        new_scale = p.scale();
    } else {
        // The child's scale applies to its result alone. In a merged stage it would also multiply
        // the parent's d and bias, so both must be absent.
        if (!is_zero(in[3]) || bias_steps(p.bias()) != 0) return false;
        if (!combine_scale(p.scale(), cp.scale(), &new_scale)) return false;
        new_bias = cp.bias();
    }
    // Subtracting a subtraction adds, so the low bit is flipped: 1 becomes 0 and 0 becomes 1.
    op = subtract ? static_cast<uint8_t>(cp.op() ^ 1) : cp.op();
    const SBL_TExpInput old_a = in[0];
    // Cleared without an unref so that take does not drop the parent's reference to the child
    // while the child's inputs are still being copied. The saved reference is dropped at the very
    // end.
    in[0] = zero_input();
    take(in[0], cp.in()[0]);
    take(in[1], cp.in()[1]);
    take(in[2], cp.in()[2]);
    p.bias() = new_bias;
    p.scale() = new_scale;
    adopt_stage(p.t, cp.t);
    unref(old_a.exp, old_a.sel);
    return true;
}

bool fold_through_d(Part p) {
    SBL_TExpInput* in = p.in();
    SBL_TExp* child = child_of(p, in[3]);
    if (child == nullptr) return false;
    Part cp{child->tev, p.alpha};
    if (cp.op() == kUndef || cp.op() > 1) return false;
    const bool child_abc_zero = is_zero(cp.in()[0]) && is_zero(cp.in()[1]) && is_zero(cp.in()[2]);
    if (!p.alpha) {
        // The remaining alpha operations compare the colour inputs a and b, so bringing in the
        // child's would change the alpha result.
        const uint8_t aop = p.t.a_op;
        if (!(aop == 14 || aop == 15 || aop <= 1 || aop == kUndef || child_abc_zero)) return false;
    }
    if (!qualifies(p, cp, 3)) return false;
    const SBL_TExpInput old_d = in[3];
    // This branch covers a child whose clamp has no effect or is off. All refusals, here and in
    // the other branch, come before the first write, so a false result leaves the part as it was.
    if (cp.range() == 0 || cp.clamp() == 0) {
        uint8_t new_bias, new_scale;
        const bool parent_ac_zero = is_zero(in[0]) && is_zero(in[2]);
        const bool child_ac_zero = is_zero(cp.in()[0]) && is_zero(cp.in()[2]);
        // One stage has room for a single a, b, c blend, so one of the two must vanish. It does
        // when a and c are zero, whatever b is.
        if (cp.scale() == 0 && (parent_ac_zero || child_ac_zero)) {
            if (!bias_of(bias_steps(cp.bias()) + bias_steps(p.bias()), &new_bias)) return false;
            new_scale = p.scale();
        } else if (cp.scale() != 0 && is_zero(in[0]) && is_zero(in[1]) && is_zero(in[2]) && bias_steps(p.bias()) == 0) {
            if (!combine_scale(p.scale(), cp.scale(), &new_scale)) return false;
            new_bias = cp.bias();
        } else {
            return false;
        }
        in[3] = zero_input();
        take(in[3], cp.in()[3]);
        if (!child_abc_zero) {
            for (int i = 0; i < 3; ++i) take(in[i], cp.in()[i]);
            // With its own a and c zero the parent's operation adds nothing; the
            // child's a, b and c only mean what they meant under the child's.
            p.op() = cp.op();
        }
        p.bias() = new_bias;
        p.scale() = new_scale;
    } else {
        uint8_t new_scale;
        // The child clamps a value that may be out of range, so the parent may only scale it.
        // Halving is excluded: 1.5 clamped to 1 and then halved is 0.5, but halved first it is
        // 0.75 and the clamp no longer acts.
        if (!(is_zero(in[0]) && is_zero(in[2]) && bias_steps(p.bias()) == 0 && p.scale() != 3)) return false;
        if (!combine_scale(p.scale(), cp.scale(), &new_scale)) return false;
        p.bias() = cp.bias();
        p.scale() = new_scale;
        if (p.clamp() != 1) p.clamp() = cp.clamp();
        in[3] = zero_input();
        for (int i = 0; i < 4; ++i) take(in[i], cp.in()[i]);
        p.op() = cp.op();
    }
    adopt_stage(p.t, cp.t);
    unref(old_d.exp, old_d.sel);
    return true;
}

bool fold(SBL_TExpTev& t) {
    bool any = false;
    for (bool changed = true; changed;) {
        changed = false;
        for (int alpha = 0; alpha < 2; ++alpha) {
            Part p{t, alpha == 1};
            if (p.op() == kUndef) continue;
            // The d fold is tried only when the a fold did nothing. The loop repeats, so a chain
            // of foldable records can collapse into one.
            changed |= fold_through_a(p) || fold_through_d(p);
        }
        any |= changed;
    }
    return any;
}

void range_flag(Part p) {
    SBL_TExpInput* in = p.in();
    // The flag describes the value before this part's own clamp, which is why its users check
    // clamp along with it.
    bool out = false;
    if (is_tev(in[3])) {
        Part src{in[3].exp->tev, p.alpha || in[3].sel != SBL_TE_RGB};
        if (src.clamp() == 0 && src.range() == 1) out = true;
    }
    const bool abc = !(is_zero(in[0]) && is_zero(in[1]) && is_zero(in[2]));
    if ((abc && p.op() == 1) || p.bias() == 2) out = true;
    if (!out) {
        // 256 stands for 1.0. Both d and a blend give 512, which is out of range; a scale of one
        // half brings it back to 256, which still fits.
        int estimate = is_zero(in[3]) ? 0 : 256;
        if (abc) estimate += 256;
        if (p.bias() == 1) estimate += 128;
        switch (p.scale()) {
            case 3: estimate /= 2; break;
            case 1: estimate *= 2; break;
            case 2: estimate *= 4; break;
            default: break;
        }
        out = estimate > 256;
    }
    p.range() = out ? 1 : 0;
}

}  // namespace

namespace {
bool simplify(SBL_TExp* texp, Visited& visited) {
    if (SBL_TExpGetType(texp) != SBL_TE_TEV) return false;
    // The iterator must not be used once input_pass runs, because the recursion inserts into the
    // map and may rehash it.
    const auto [seen, first] = visited.try_emplace(texp, g_parts_unread);
    if (!first && seen->second == g_parts_unread) return false;
    // Stored before the work starts, so a part that loses its last reader during this very call
    // makes the record due again when it is next reached.
    seen->second = g_parts_unread;
    SBL_TExpTev& t = texp->tev;
    const bool inputs_changed = input_pass(t, visited);
    const bool ruled = op_rules(t);
    const bool folded = fold(t);
    const bool changed = ruled || folded;
    // The flags come last because they depend on the inputs and scales that the folds leave
    // behind. Readers of this record rely on them when they fold.
    range_flag(Part{t, false});
    range_flag(Part{t, true});
    return changed || inputs_changed;
}
}  // namespace

bool SBL_TExpSimplify(SBL_TExp* texp) {
    Visited visited;
    return simplify(texp, visited);
}

void SBL_TExpForwardConstants(SBL_TExp* texp) {
    if (SBL_TExpGetType(texp) != SBL_TE_TEV) return;
    SBL_TExpTev& t = texp->tev;
    for (int alpha = 0; alpha < 2; ++alpha) {
        SBL_TExpInput* ins = alpha ? t.a_in : t.c_in;
        for (int i = 0; i < 4; ++i) {
            SBL_TExpInput& in = ins[i];
            // Only direct inputs are handled. A colour input that reads alpha is left alone, since
            // the child's d would then be an alpha value.
            if (!is_tev(in) || (!alpha && in.sel != SBL_TE_RGB)) continue;
            Part child{in.exp->tev, alpha == 1};
            if (child.op() == kUndef || !pass_through(child)) continue;
            const SBL_TExpInput& d = child.in()[3];
            bool forward = d.type == SBL_TE_IMM;
            if (d.type == SBL_TE_KONST) {
                uint8_t& own = alpha ? t.kasel : t.kcsel;
                const uint8_t theirs = alpha ? child.t.kasel : child.t.kcsel;
                // A part has a single constant selector. An unset one takes over the child's,
                // while one that differs keeps the child stage in place.
                if (own == kUndef) own = theirs;
                forward = own == theirs;
            }
            if (forward) take(in, d);
        }
    }
}
