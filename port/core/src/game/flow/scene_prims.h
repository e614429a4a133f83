#pragma once
// The prims the scene's 3-D step adds of its own: the movie's picture on a quad
// facing the movie camera, and the panels that show the last captured screen in
// place of a scenery model. Main thread only, inside the scene's 3-D step.

// Draws the movie's current picture into copy target 3 and queues it on a full
// screen quad (bucket 0 of the main table); 0 when no picture was drawn.
int movie_picture_queue();
// Queues the twelve panels showing copy target 0 in the top buckets.
void screen_panels_queue();
