#pragma once
// What start-up and the scene machine need of the model and texture layers that is
// not there yet: the texture-map assignment block's reset. Main thread only.

void texmap_slots_reset();
