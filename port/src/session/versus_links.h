#pragma once
// Versus play's hooks into the layers below it, installed by the start-up: the
// pad read's last step (the lockstep's exchange, a replay's pads, the versus
// view's filter) and what the versus layer asks of online play. Main thread only.

void versus_links_install();
