#pragma once
// The box that tells a player of a crash: a crash starts the program again as
// "talvor_qz --crash-notice <report path>" once its report is written (with an empty
// path and the report's first words when none could be), since nothing of the
// crashed process's windowing is safe to use. No state.
#include <string>

// The box's text: the report head's sentences as one paragraph.
// home_real: the home folder with its links resolved (empty: none).
std::string crash_box_text(const char* report_path, const char* home, const char* fault = nullptr,
                           const char* home_real = nullptr);
// Shows the box (or writes it where PORT_MESSAGE_BOX_FILE says); the exit code.
int crash_box_main(const char* report_path, const char* fault = nullptr);
