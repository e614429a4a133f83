#pragma once
// Settings of frame generation and the flight recorder, and the offline tool's
// entry. Main thread only.
void framegen_register_settings();
void flight_register_settings();
// --framegen-offline <args>: answers the exit code.
int framegen_offline_main(int argc, char** argv);
