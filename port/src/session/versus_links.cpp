/*
 * Hands function pointers down to the pad read and the versus layer, so neither has to include the
 * session code.
 */
#include "port/src/session/versus_links.h"

#include "port/src/input/input.h"
#include "port/src/online/vso_session.h"
#include "port/src/replay/replay_options.h"
#include "port/src/session/net_cli.h"
#include "port/src/session/pad_hook.h"
#include "port/src/versus/versus_online.h"

void versus_links_install() {
    input_set_pad_read_step(versus_pad_hook);
    versus_set_online({.lockstep_active = net_lockstep_active,
                       .session_active = vso_active,
                       .my_side = vso_my_side,
                       .page_due = [] {
                           // Read once so both comparisons see one state. A page is due in an
                           // active session outside Starting and Battle.
                           const VsoState state = vso_state();
                           return vso_active() && state != VsoState::Starting && state != VsoState::Battle ? 1 : 0;
                       },
                       .replay_playing = replay_requested});
}
